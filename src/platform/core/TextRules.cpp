/*
 * Compares and cleans text for parsing, matching and search, without any state kept between calls.
 * The white-space routines first turn the text into UCS-4, so a character outside the Basic
 * Multilingual Plane is tested and copied as one unit and a surrogate pair is not split. They
 * share one definition of white space, while the joining of Chinese text uses a narrower set of
 * blanks that leaves line breaks alone. Search folds full-width forms and then compares without
 * regard to case.
 */
#include "TextRules.h"

#include <QTextBoundaryFinder>

#include <algorithm>

bool TextRules::isWhitespaceOrNewline(char32_t character)
{
    // The range U+2000 to U+200A holds the typographic spaces; the zero-width space U+200B lies
    // just past it and counts as text.
    switch (character) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        return character >= 0x2000 && character <= 0x200A;
    }
}

QString TextRules::trimmed(const QString &text)
{
    const QList<uint> codePoints = text.toUcs4();
    qsizetype first = 0;
    qsizetype last = codePoints.size();
    while (first < last && isWhitespaceOrNewline(codePoints[first]))
        ++first;
    // Text of nothing but white space has already moved `first` up to `last`, so this loop does
    // not run and the result is empty. For " a b " the bounds end at 1 and 4, which keeps three
    // code points.
    while (last > first && isWhitespaceOrNewline(codePoints[last - 1]))
        --last;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(codePoints.constData()) + first, last - first);
}

QString TextRules::collapsedWhitespace(const QString &text)
{
    QString result;
    bool pendingSpace = false;
    for (const uint codePoint : text.toUcs4()) {
        if (isWhitespaceOrNewline(codePoint)) {
            // A space is owed only once something has been written, which drops leading white
            // space; one still owed at the end is never written. "  a \n b " gives "a b".
            pendingSpace = !result.isEmpty();
            continue;
        }
        if (pendingSpace)
            result.append(QLatin1Char(' '));
        pendingSpace = false;
        const char32_t character = codePoint;
        result.append(QString::fromUcs4(&character, 1));
    }
    return result;
}

QString TextRules::withoutWhitespace(const QString &text)
{
    QString result;
    for (const uint codePoint : text.toUcs4()) {
        if (isWhitespaceOrNewline(codePoint))
            continue;
        const char32_t character = codePoint;
        result.append(QString::fromUcs4(&character, 1));
    }
    return result;
}

bool TextRules::equalCanonically(const QString &left, const QString &right)
{
    // Form C joins e and U+0301 into é, but leaves compatibility variants apart: a full-width Ａ
    // still differs from A.
    return left.normalized(QString::NormalizationForm_C) == right.normalized(QString::NormalizationForm_C);
}

QString TextRules::widthFolded(const QString &text)
{
    const auto isWide = [](QChar character) {
        return (character.unicode() >= 0xFF01 && character.unicode() <= 0xFF5E) || character.unicode() == 0x3000;
    };
    if (std::none_of(text.cbegin(), text.cend(), isWide))
        return text;
    // Both ranges are single UTF-16 units, so units can be replaced in place and the length stays
    // the same. Ａ is U+FF21, and less 0xFEE0 that is 0x41, A.
    QString folded = text;
    for (QChar &character : folded) {
        if (character.unicode() == 0x3000)
            character = QLatin1Char(' ');
        else if (isWide(character))
            character = QChar(character.unicode() - 0xFEE0);
    }
    return folded;
}

bool TextRules::searchContains(const QString &text, const QString &foldedQuery)
{
    // Only the text is folded here: the caller folds the query beforehand, or a full-width query
    // would miss. An empty query matches any text.
    return widthFolded(text).contains(foldedQuery, Qt::CaseInsensitive);
}

int TextRules::graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // The finder starts at 0 and answers -1 past the end, so empty text counts 0. For e followed
    // by U+0301 it stops at 2, then gives -1: one character.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QRegularExpression TextRules::unicodeRegex(const QString &pattern)
{
    // Patterns are written with ICU's meaning of a script: PCRE2's \p{Han} also takes the characters
    // whose script extensions name Han (、。【】《》), so a match would run into the punctuation around it.
    QString translated = pattern;
    translated.replace(QLatin1String("\\p{Han}"), QLatin1String("\\p{sc=Han}"));
    translated.replace(QLatin1String("\\P{Han}"), QLatin1String("\\P{sc=Han}"));
    return QRegularExpression(translated, QRegularExpression::UseUnicodePropertiesOption);
}

bool TextRules::isCjk(char32_t character)
{
    // Ideographs, CJK punctuation and full-width forms count; kana from U+3040 to U+30FF do not.
    // U+3000 is left out because it is a blank to be removed, not a neighbour that justifies
    // removing one.
    return (character >= 0x3400 && character <= 0x4DBF) || (character >= 0x4E00 && character <= 0x9FFF)
        || (character >= 0xF900 && character <= 0xFAFF) || (character >= 0x20000 && character <= 0x3134F)
        || (character >= 0x3000 && character <= 0x303F && character != 0x3000)
        || (character >= 0xFF00 && character <= 0xFFEF);
}

QString TextRules::removingBlanksBetweenCjk(const QString &text)
{
    const QList<uint> codePoints = text.toUcs4();
    QString result;
    qsizetype index = 0;
    while (index < codePoints.size()) {
        const char32_t character = codePoints[index];
        if (character == 0x20 || character == 0x3000 || character == 0x09) {
            qsizetype end = index;
            while (end < codePoints.size() && (codePoints[end] == 0x20 || codePoints[end] == 0x3000 || codePoints[end] == 0x09))
                ++end;
            // The run is taken whole, so the characters on both sides of it are not blanks. A run
            // at either end of the text lacks a neighbour and is kept as it was: "中 文 A" becomes
            // "中文 A".
            const bool betweenCjk = index > 0 && end < codePoints.size() && isCjk(codePoints[index - 1]) && isCjk(codePoints[end]);
            if (!betweenCjk) {
                for (qsizetype blank = index; blank < end; ++blank) {
                    const char32_t kept = codePoints[blank];
                    result.append(QString::fromUcs4(&kept, 1));
                }
            }
            index = end;
            continue;
        }
        result.append(QString::fromUcs4(&character, 1));
        ++index;
    }
    return result;
}
