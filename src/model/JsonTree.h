#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <string_view>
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

    static JsonTree parse(QByteArray bytes);
    // The elements of a top-level array, each read by `read(element, index)` into one result, on all
    // cores at once; the results come back in order. Only the elements being read have their values
    // held. A failure is the one a walk in order would meet first. A top-level object is refused.
    template<typename T>
    static QList<T> mapElements(QByteArray bytes, const std::function<T(const JsonValue &, qsizetype)> &read)
    {
        std::vector<std::optional<T>> results;
        forEachElement(
            std::move(bytes), [&results](qsizetype count) { results.resize(size_t(count)); },
            [&results, &read](const JsonValue &element, qsizetype index) {
                results[size_t(index)].emplace(read(element, index));
            });
        QList<T> list;
        list.reserve(qsizetype(results.size()));
        for (std::optional<T> &result : results)
            list.append(std::move(*result));
        return list;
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

    // Finds the elements, tells `prepare` how many there are, then calls `read` for each from several
    // threads at once.
    static void forEachElement(QByteArray bytes, const std::function<void(qsizetype)> &prepare,
                               const std::function<void(const JsonValue &, qsizetype)> &read);
    // Reads each element's text on all cores; the fault first in order is thrown.
    static void readElements(const std::vector<std::string_view> &extents, const std::function<void(qsizetype)> &prepare,
                             const std::function<void(const JsonValue &, qsizetype)> &read);

    QByteArray m_text; // padded as simdjson needs; the nodes point into it
    std::vector<Node> m_nodes;
};
