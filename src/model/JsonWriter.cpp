/*
 * Produces JSON text by appending straight to one growing output buffer, with no document built in
 * between. Each nested array or object gets its own short-lived writer, which shares the buffer
 * but keeps its own depth and its own note of whether anything has been written yet; that note
 * decides where separators go. A member is written as separator, indentation, key and then value,
 * so the key has to come first. Long top-level arrays are cut into ranges written on several
 * threads and handed over in order.
 */
#include "JsonWriter.h"

#include "platform/core/DateFormats.h"

#include <QLocale>
#include <QStringEncoder>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <charconv>
#include <cstring>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

char *writeEscapedUnit(char *out, char16_t unit)
{
    *out++ = '\\';
    *out++ = 'u';
    *out++ = hexDigits[(unit >> 12) & 0xf];
    *out++ = hexDigits[(unit >> 8) & 0xf];
    *out++ = hexDigits[(unit >> 4) & 0xf];
    *out++ = hexDigits[unit & 0xf];
    return out;
}

// Fewer elements than this are not worth a thread.
constexpr qsizetype elementsPerPiece = 256;

} // namespace

// `writeElement` may run on several threads at once and must not change shared state. `take` runs
// on the calling thread only, piece by piece in order.
void JsonWriter::arrayInPieces(qsizetype count, Layout layout,
                               const std::function<void(JsonWriter &, qsizetype)> &writeElement,
                               const std::function<void(const QByteArray &)> &take)
{
    struct Piece {
        qsizetype first = 0;
        qsizetype last = 0;
        QByteArray text {};
    };
    // At least one piece, so an empty list still gets its brackets. With 1000 elements, 1000 / 256
    // gives 3 pieces, covering 0 to 333, 333 to 666 and 666 to 1000; each range ends where the
    // next begins, so no element is lost or doubled.
    const qsizetype pieceCount = std::clamp<qsizetype>(count / elementsPerPiece, 1, 4 * QThread::idealThreadCount());
    std::vector<Piece> pieces;
    pieces.reserve(size_t(pieceCount));
    for (qsizetype piece = 0; piece < pieceCount; ++piece)
        pieces.push_back({.first = count * piece / pieceCount, .last = count * (piece + 1) / pieceCount});
    // A piece writes to its own buffer. Only the first opens the array and only the last closes
    // it, so the pieces joined in order form one valid text.
    const auto writePiece = [count, layout, &writeElement](Piece &piece) {
        Output text;
        JsonWriter list(text, layout, 0);
        if (piece.first == 0)
            list.openArray();
        else
            list.m_empty = false; // the pieces before hold elements: this one starts with a separator
        for (qsizetype index = piece.first; index < piece.last; ++index) {
            // Sized once from the first element, so a long piece is not copied again as it grows.
            if (index == piece.first + 1)
                text.reserve(text.size() * (piece.last - piece.first) * 5 / 4);
            writeElement(list, index);
        }
        if (piece.last == count) {
            list.closeArray();
            if (layout == Layout::indented)
                text.append('\n');
        }
        piece.text = text.take();
    };
    if (pieces.size() == 1) {
        writePiece(pieces.front());
        take(pieces.front().text);
        return;
    }
    // The tasks hold references into `pieces`, so that vector must not grow or go away while one
    // is running.
    std::vector<QFuture<void>> written;
    written.reserve(pieces.size());
    for (Piece &piece : pieces)
        written.push_back(QtConcurrent::run([&writePiece, &piece] { writePiece(piece); }));
    // The pieces still being written use this frame: a failure to take one waits for them first.
    try {
        for (size_t index = 0; index < pieces.size(); ++index) {
            written[index].waitForFinished();
            take(pieces[index].text);
            // Lets go of the text once it is handed over, so written pieces do not pile up in
            // memory.
            pieces[index].text = QByteArray();
        }
    } catch (...) {
        for (QFuture<void> &piece : written)
            piece.waitForFinished();
        throw;
    }
}

QString JsonWriter::dateText(const QDateTime &value)
{
    return DateFormats::iso8601(value);
}

void JsonWriter::appendString(QStringView value)
{
    const char16_t *unit = value.utf16();
    const char16_t *const end = unit + value.size();
    // Most strings need no escape and hold no lone surrogate: Qt's own encoder writes those.
    bool plain = true;
    // Any surrogate, even half of a valid pair, sends the string to the slower loop below, which
    // tells pairs from lone units.
    for (const char16_t *scan = unit; scan < end && plain; ++scan)
        plain = *scan >= 0x20 && *scan != u'"' && *scan != u'\\' && (*scan < 0xd800 || *scan > 0xdfff);
    if (plain) {
        // At most three bytes per UTF-16 unit, plus the quotes.
        char *out = m_text.room(value.size() * 3 + 2);
        *out++ = '"';
        out = QStringEncoder(QStringEncoder::Utf8).appendToBuffer(out, value);
        *out++ = '"';
        m_text.commit(out);
        return;
    }
    // At most six bytes per UTF-16 unit ("\uXXXX"), plus the quotes.
    char *out = m_text.room(value.size() * 6 + 2);
    *out++ = '"';
    while (unit < end) {
        const char16_t current = *unit++;
        if (current < 0x80) {
            if (current >= 0x20 && current != u'"' && current != u'\\') {
                *out++ = char(current);
                continue;
            }
            *out++ = '\\';
            switch (current) {
            case u'"': *out++ = '"'; break;
            case u'\\': *out++ = '\\'; break;
            case u'\b': *out++ = 'b'; break;
            case u'\f': *out++ = 'f'; break;
            case u'\n': *out++ = 'n'; break;
            case u'\r': *out++ = 'r'; break;
            case u'\t': *out++ = 't'; break;
            default:
                *out++ = 'u';
                *out++ = '0';
                *out++ = '0';
                *out++ = hexDigits[current >> 4];
                *out++ = hexDigits[current & 0xf];
            }
        } else if (current < 0x800) {
            *out++ = char(0xc0 | (current >> 6));
            *out++ = char(0x80 | (current & 0x3f));
        } else if (current < 0xd800 || current > 0xdfff) {
            *out++ = char(0xe0 | (current >> 12));
            *out++ = char(0x80 | ((current >> 6) & 0x3f));
            *out++ = char(0x80 | (current & 0x3f));
        } else if (current < 0xdc00 && unit < end && *unit >= 0xdc00 && *unit <= 0xdfff) {
            // Each half carries ten bits. 0xd83d and 0xde00 give 0x10000 + 0xf400 + 0x200 =
            // 0x1f600, written as four bytes.
            const char32_t codePoint = 0x10000 + ((char32_t(current) - 0xd800) << 10) + (char32_t(*unit++) - 0xdc00);
            *out++ = char(0xf0 | (codePoint >> 18));
            *out++ = char(0x80 | ((codePoint >> 12) & 0x3f));
            *out++ = char(0x80 | ((codePoint >> 6) & 0x3f));
            *out++ = char(0x80 | (codePoint & 0x3f));
        } else {
            // A lone surrogate has no UTF-8 form; Qt writes it as an escape, and so do we.
            out = writeEscapedUnit(out, current);
        }
    }
    *out++ = '"';
    m_text.commit(out);
}

void JsonWriter::open(char bracket)
{
    m_text.append(bracket);
    if (m_layout == Layout::indented)
        m_text.append('\n');
}

// An empty container already has its line feed from open, so it gets no second one. The bracket
// lines up with the container's own depth, one level left of its contents.
void JsonWriter::close(char bracket)
{
    if (!m_empty && m_layout == Layout::indented)
        m_text.append('\n');
    indent(m_depth);
    m_text.append(bracket);
}

// The first call writes no separator and clears m_empty, so each later one begins with a comma. It
// must run once before each value.
void JsonWriter::startElement()
{
    if (!m_empty)
        m_text.append(m_layout == Layout::compact ? "," : ",\n");
    m_empty = false;
    indent(m_depth + 1);
}

// The key goes in without escaping, so it must hold no quote, backslash or control character.
void JsonWriter::writeKey(const char *key)
{
    startElement();
    m_text.append('"');
    m_text.append(key);
    m_text.append(m_layout == Layout::compact ? "\":" : "\": ");
}

void JsonWriter::indent(int depth)
{
    if (m_layout != Layout::indented)
        return;
    const qsizetype count = 4 * qsizetype(depth);
    char *out = m_text.room(count);
    std::memset(out, ' ', size_t(count));
    m_text.commit(out + count);
}

void JsonWriter::insert(const char *key, const QString &value)
{
    writeKey(key);
    appendString(value);
}

void JsonWriter::insert(const char *key, qint64 value)
{
    writeKey(key);
    // The longest value, -9223372036854775808, takes 20 characters. to_chars adds no terminator,
    // so the length comes from the returned pointer.
    char digits[24];
    const std::to_chars_result written = std::to_chars(std::begin(digits), std::end(digits), value);
    m_text.append(digits, written.ptr - digits);
}

void JsonWriter::insert(const char *key, double value)
{
    // Qt keeps a whole number that a double holds exactly (within 2^53) as an integer.
    constexpr double exactLimit = 9007199254740992.0;
    if (std::trunc(value) == value && value >= -exactLimit && value <= exactLimit) {
        // So 3.0 is written as 3, while 0.5 goes on to the shortest form that reads back as the
        // same double.
        insert(key, qint64(value));
        return;
    }
    writeKey(key);
    const QByteArray number = QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    m_text.append(number.constData(), number.size());
}

void JsonWriter::insert(const char *key, bool value)
{
    writeKey(key);
    m_text.append(value ? "true" : "false");
}

void JsonWriter::insert(const char *key, const QStringList &value)
{
    writeKey(key);
    // The inner writer tracks the separators and depth of the array. appendString can be called on
    // the outer one because both write to the same buffer.
    JsonWriter array(m_text, m_layout, m_depth + 1);
    array.openArray();
    for (const QString &element : value) {
        array.startElement();
        appendString(element);
    }
    array.closeArray();
}

void JsonWriter::insert(const char *key, const QList<qint64> &value)
{
    writeKey(key);
    JsonWriter array(m_text, m_layout, m_depth + 1);
    array.openArray();
    char digits[24];
    for (const qint64 element : value) {
        array.startElement();
        const std::to_chars_result written = std::to_chars(std::begin(digits), std::end(digits), element);
        m_text.append(digits, written.ptr - digits);
    }
    array.closeArray();
}
