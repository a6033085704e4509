#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <vector>

class JsonValue;

// One parsed JSON text (an array or an object at the top, UTF-8), every value in document order.
// simdjson checks the text and finds its structure; strings stay in their escaped form until read, so
// a lone surrogate written as "\ud800" reads back as the same UTF-16 unit. An integer literal outside
// the signed 64-bit range is refused rather than read as another value. Throws DecodingError.
class JsonTree
{
public:
    static JsonTree parse(QByteArray bytes);
    // The elements of a top-level array one at a time, each read as the walk reaches it, so only one
    // element's values are held at once; a top-level object is refused.
    static void parseElements(QByteArray bytes, const std::function<void(const JsonValue &, qsizetype)> &read);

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

    QByteArray m_text; // padded as simdjson needs; the nodes point into it
    std::vector<Node> m_nodes;
};
