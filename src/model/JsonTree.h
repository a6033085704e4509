#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

class JsonValue;

// One parsed JSON text (an array or an object at the top, UTF-8), every value in document order.
// simdjson checks the text and finds its structure; strings stay in their escaped form until read, so
// a lone surrogate written as "\ud800" reads back as the same UTF-16 unit. An integer literal outside
// the signed 64-bit range is refused rather than read as another value. Throws DecodingError.
class JsonTree
{
public:
    // Spare room after the text that the parser reads past its end; a text given with this much
    // capacity to spare is not copied to be parsed.
    static constexpr qsizetype padding = 64;
    // The text read a piece at a time is read this much at once.
    static constexpr qsizetype bytesPerRead = 8 << 20;

    static JsonTree parse(QByteArray bytes);
    // The elements of a top-level array, each read by `read(element, index)` into one result, on all
    // cores at once; the results come back in order. Only the elements being read have their values
    // held. A failure is the one a walk in order would meet first. A top-level object is refused.
    template<typename T>
    static QList<T> mapElements(QByteArray bytes, const std::function<T(const JsonValue &, qsizetype)> &read)
    {
        return collect<T>(read, [&bytes](const auto &prepare, const auto &readOne) {
            forEachElement(std::move(bytes), prepare, readOne);
        });
    }
    // Gives up to `count` bytes of the text from `offset` on; none at its end.
    using ReadAt = std::function<qint64(char *into, qint64 count, qint64 offset)>;
    // The same for a text read a piece at a time, so that only a few megabytes of it are held at once
    // and the reading memory is used again for every piece. The result and any failure are those of
    // the whole text read at once.
    template<typename T>
    static QList<T> mapElements(const ReadAt &readAt, const std::function<T(const JsonValue &, qsizetype)> &read)
    {
        return collect<T>(read, [&readAt](const auto &prepare, const auto &readOne) {
            forEachElementRead(readAt, prepare, readOne);
        });
    }

    JsonValue root() const;

private:
    friend class JsonValue;

    enum class Kind : quint8 { null, boolean, integer, number, string, array, object };
    struct Node {
        Kind kind = Kind::null;
        bool flag = false;  // a boolean's value; whether a string holds escapes
        quint32 end = 0;    // the index just past this value and everything inside it
        quint32 length = 0; // a string's byte count as written; the element or member count
        union {
            qint64 integer;
            double number;
            const char *text; // a string's first byte after the quote, in m_text
        };
    };

    struct Builder;

    // Each result goes straight to its place in the list. The list grows only between readings, never
    // while elements are read, so the places stay valid.
    template<typename T, typename Walk>
    static QList<T> collect(const std::function<T(const JsonValue &, qsizetype)> &read, const Walk &walk)
    {
        QList<T> list;
        T *places = nullptr;
        walk(std::function<void(qsizetype)>([&list, &places](qsizetype count) {
                 list.resize(count);
                 places = list.data();
             }),
             std::function<void(const JsonValue &, qsizetype)>([&places, &read](const JsonValue &element, qsizetype index) {
                 places[index] = read(element, index);
             }));
        return list;
    }

    // Finds the elements, tells `prepare` how many there are, then calls `read` for each from several
    // threads at once.
    static void forEachElement(QByteArray bytes, const std::function<void(qsizetype)> &prepare,
                               const std::function<void(const JsonValue &, qsizetype)> &read);
    // Reads the text a piece at a time and reads each piece's elements; a text of another shape is read
    // again whole and walked as above.
    static void forEachElementRead(const ReadAt &readAt, const std::function<void(qsizetype)> &prepare,
                                   const std::function<void(const JsonValue &, qsizetype)> &read);
    static QByteArray readWhole(const ReadAt &readAt);
    // Reads each element's text on all cores, the first as element `firstIndex`; the fault first in
    // order is thrown.
    static void readElements(const std::vector<std::string_view> &extents, qsizetype firstIndex,
                             const std::function<void(const JsonValue &, qsizetype)> &read);

    QByteArray m_text; // padded as simdjson needs; the nodes point into it
    std::vector<Node> m_nodes;
    // Each text read once: a record names the same path or file in several lists, and its copies share
    // one string instead of each holding its own.
    mutable std::unordered_map<std::string_view, QString> m_strings;
};
