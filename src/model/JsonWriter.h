#pragma once

#include "model/RawValue.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <algorithm>
#include <cstring>
#include <optional>

// Writes one stored JSON object straight into the text, in the form Qt's JSON writer gives (keys
// sorted, four-blank indentation or compact, "\uXXXX" for control characters and lone surrogates,
// UTF-8 otherwise), so files stay byte for byte what they were. Callers insert keys in sorted order.
// An absent optional field leaves its key out (no null is ever written); UUIDs in upper case, dates as
// whole-second UTC ISO-8601, bytes as padded Base64, integers as their exact decimal digits.
class JsonWriter
{
public:
    enum class Layout { compact, indented };

    // A whole text holding one object, or an array of objects; `write(element, writer)` fills one.
    // The indented form ends with a line feed, the compact one does not.
    template<typename T, typename Write>
    static QByteArray object(const T &value, Write write, Layout layout)
    {
        Output text;
        JsonWriter writer(text, layout, 0);
        writer.openObject();
        std::invoke(write, value, writer);
        writer.closeObject();
        if (layout == Layout::indented)
            text.append('\n');
        return text.take();
    }
    // A long list is written in pieces on all cores; the bytes are the same.
    template<typename T, typename Write>
    static QByteArray array(const QList<T> &values, Write write, Layout layout)
    {
        QByteArray text;
        array(values, write, layout, [&text](const QByteArray &piece) { text.append(piece); });
        return text;
    }
    // The same text handed over in pieces, in order, each as soon as it is written: a file can take
    // the first while the others are still being made.
    template<typename T, typename Write>
    static void array(const QList<T> &values, Write write, Layout layout,
                      const std::function<void(const QByteArray &)> &take)
    {
        arrayInPieces(
            values.size(), layout,
            [&values, &write](JsonWriter &list, qsizetype index) { list.writeElement(values.at(index), write); },
            take);
    }

    void insert(const char *key, const QString &value);
    void insert(const char *key, qint64 value);
    void insert(const char *key, int value) { insert(key, qint64(value)); }
    void insert(const char *key, double value);
    void insert(const char *key, bool value);
    void insert(const char *key, const QUuid &value) { insert(key, uuidText(value)); }
    void insert(const char *key, const QDateTime &value) { insert(key, dateText(value)); }
    void insert(const char *key, const QByteArray &value) { insert(key, QString::fromLatin1(value.toBase64())); }
    void insert(const char *key, const QStringList &value);
    void insert(const char *key, const QList<qint64> &value);

    template<typename E>
        requires std::is_enum_v<E>
    void insert(const char *key, E value)
    {
        insert(key, rawValue(value));
    }

    template<typename T>
    void insert(const char *key, const std::optional<T> &value)
    {
        if (value)
            insert(key, *value);
    }

    // `write(element, writer)` fills the object of one element.
    template<typename T, typename Write>
    void insertList(const char *key, const QList<T> &values, Write write)
    {
        writeKey(key);
        JsonWriter list(m_text, m_layout, m_depth + 1);
        list.writeArray(values, write);
    }
    template<typename T, typename Write>
    void insertList(const char *key, const std::optional<QList<T>> &values, Write write)
    {
        if (values)
            insertList(key, *values, write);
    }

    static QString uuidText(const QUuid &value) { return value.toString(QUuid::WithoutBraces).toUpper(); }
    static QString dateText(const QDateTime &value);

private:
    // The text being written: room is made by doubling (realloc, which moves large blocks without
    // copying them), bytes go in through a pointer, and the unused room is given back at the end.
    class Output
    {
    public:
        // Room for `count` more bytes; write them, then commit the end.
        char *room(qsizetype count)
        {
            if (m_size + count > m_bytes.size())
                m_bytes.resize(std::max(m_size + count, 2 * m_bytes.size() + 4096));
            return m_bytes.data() + m_size;
        }
        void commit(const char *end) { m_size = end - m_bytes.constData(); }
        void append(char byte) { *room(1) = byte; ++m_size; }
        void append(const char *bytes, qsizetype count)
        {
            std::memcpy(room(count), bytes, size_t(count));
            m_size += count;
        }
        void append(const char *text) { append(text, qsizetype(std::strlen(text))); }
        qsizetype size() const { return m_size; }
        void reserve(qsizetype count) { room(count - m_size); }
        QByteArray take()
        {
            m_bytes.resize(m_size);
            m_bytes.squeeze();
            return std::move(m_bytes);
        }

    private:
        QByteArray m_bytes;
        qsizetype m_size = 0;
    };

    JsonWriter(Output &text, Layout layout, int depth)
        : m_text(text)
        , m_layout(layout)
        , m_depth(depth)
    {
    }

    template<typename T, typename Write>
    void writeArray(const QList<T> &values, Write write)
    {
        openArray();
        for (const T &value : values)
            writeElement(value, write);
        closeArray();
    }

    template<typename T, typename Write>
    void writeElement(const T &value, Write write)
    {
        startElement();
        JsonWriter element(m_text, m_layout, m_depth + 1);
        element.openObject();
        std::invoke(write, value, element);
        element.closeObject();
    }

    // The text of a top-level array of `count` objects in pieces; `writeElement(list, index)` writes one.
    static void arrayInPieces(qsizetype count, Layout layout,
                              const std::function<void(JsonWriter &, qsizetype)> &writeElement,
                              const std::function<void(const QByteArray &)> &take);

    void openObject() { open('{'); }
    void closeObject() { close('}'); }
    void openArray() { open('['); }
    void closeArray() { close(']'); }
    void open(char bracket);
    void close(char bracket);
    // The separator and indentation before a member's key or an array's element.
    void startElement();
    void writeKey(const char *key);
    void indent(int depth);

    // The quoted, escaped form of a string.
    void appendString(QStringView value);

    Output &m_text;
    Layout m_layout;
    int m_depth;
    bool m_empty = true;
};
