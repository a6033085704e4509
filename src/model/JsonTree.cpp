#include "JsonTree.h"

#include "model/DecodingError.h"
#include "model/JsonValue.h"

#include <simdjson.h>

#include <cstring>
#include <limits>
#include <string_view>

namespace ondemand = simdjson::ondemand;

namespace {

[[noreturn]] void refuse(const QString &reason)
{
    throw DecodingError(DecodingError::Case::dataCorrupted, {}, QStringLiteral("JSON 文本无效：%1").arg(reason));
}

void check(simdjson::error_code error)
{
    if (error != simdjson::SUCCESS)
        refuse(QString::fromUtf8(simdjson::error_message(error)));
}

// A parser for one text: for short ones (an audit line) the thread's own, kept so its buffers are not
// allocated again for every line; a long one gets its own, so its buffers go when it is done.
class ParserFor
{
public:
    explicit ParserFor(qsizetype length)
        : m_parser(length <= shortTextLength ? shortTexts() : m_own)
    {
    }
    ondemand::parser &get() { return m_parser; }

private:
    static constexpr qsizetype shortTextLength = 1 << 16;
    static ondemand::parser &shortTexts()
    {
        thread_local ondemand::parser parser;
        return parser;
    }
    ondemand::parser m_own;
    ondemand::parser &m_parser;
};

// Anything but blanks after the top-level value.
void refuseTrailingText(ondemand::document &document)
{
    const char *location = nullptr;
    if (document.current_location().get(location) == simdjson::SUCCESS)
        refuse(QStringLiteral("garbage after the top-level value"));
}

} // namespace

struct JsonTree::Builder {
    JsonTree &tree;
    const char *textEnd;

    quint32 push(Kind kind)
    {
        if (tree.m_nodes.size() >= std::numeric_limits<quint32>::max())
            refuse(QStringLiteral("too many values"));
        Node node;
        node.kind = kind;
        node.integer = 0;
        tree.m_nodes.push_back(node);
        return quint32(tree.m_nodes.size() - 1);
    }

    void close(quint32 index, quint32 count)
    {
        tree.m_nodes[index].end = quint32(tree.m_nodes.size());
        tree.m_nodes[index].length = count;
    }

    // The string from its first byte after the opening quote to the closing quote.
    void string(const char *start)
    {
        const char *cursor = start;
        const char *closing = nullptr;
        while (!closing) {
            const auto *quote = static_cast<const char *>(std::memchr(cursor, '"', size_t(textEnd - cursor)));
            if (!quote)
                refuse(QStringLiteral("unterminated string"));
            const char *backslashes = quote;
            while (backslashes > start && backslashes[-1] == '\\')
                --backslashes;
            if ((quote - backslashes) % 2 == 0)
                closing = quote;
            cursor = quote + 1;
        }
        const quint32 index = push(Kind::string);
        Node &node = tree.m_nodes[index];
        node.text = start;
        node.length = quint32(closing - start);
        node.flag = std::memchr(start, '\\', node.length) != nullptr;
        node.end = index + 1;
        if (node.flag && !JsonValue::unescaped(start, node.length))
            refuse(QStringLiteral("invalid escape in string"));
    }

    void array(ondemand::array array)
    {
        const quint32 index = push(Kind::array);
        quint32 count = 0;
        for (auto element : array) {
            ondemand::value item;
            check(element.get(item));
            value(item);
            ++count;
        }
        close(index, count);
    }

    void object(ondemand::object object)
    {
        const quint32 index = push(Kind::object);
        quint32 count = 0;
        for (auto field : object) {
            ondemand::field member;
            check(std::move(field).get(member));
            string(member.key().raw());
            value(member.value());
            ++count;
        }
        close(index, count);
    }

    void value(ondemand::value value)
    {
        ondemand::json_type type {};
        check(value.type().get(type));
        switch (type) {
        case ondemand::json_type::array: {
            ondemand::array elements;
            check(value.get_array().get(elements));
            array(elements);
            return;
        }
        case ondemand::json_type::object: {
            ondemand::object members;
            check(value.get_object().get(members));
            object(members);
            return;
        }
        case ondemand::json_type::string: {
            ondemand::raw_json_string raw;
            check(value.get_raw_json_string().get(raw));
            string(raw.raw());
            return;
        }
        case ondemand::json_type::number: {
            const std::string_view token = value.raw_json_token();
            const quint32 index = push(Kind::integer);
            // An integer literal must fit 64 bits exactly; only a fraction or exponent makes a double.
            if (token.find_first_of(".eE") == std::string_view::npos) {
                int64_t integer = 0;
                check(value.get_int64().get(integer));
                tree.m_nodes[index].integer = integer;
            } else {
                double number = 0;
                check(value.get_double().get(number));
                tree.m_nodes[index].kind = Kind::number;
                tree.m_nodes[index].number = number;
            }
            tree.m_nodes[index].end = index + 1;
            return;
        }
        case ondemand::json_type::boolean: {
            bool flag = false;
            check(value.get_bool().get(flag));
            const quint32 index = push(Kind::boolean);
            tree.m_nodes[index].flag = flag;
            tree.m_nodes[index].end = index + 1;
            return;
        }
        case ondemand::json_type::null: {
            bool isNull = false;
            check(value.is_null().get(isNull));
            if (!isNull)
                refuse(QStringLiteral("invalid literal"));
            const quint32 index = push(Kind::null);
            tree.m_nodes[index].end = index + 1;
            return;
        }
        }
    }
};

namespace {

// The text with the spare capacity simdjson reads past its end.
QByteArray padded(QByteArray bytes)
{
    if (bytes.capacity() - bytes.size() < qsizetype(simdjson::SIMDJSON_PADDING))
        bytes.reserve(bytes.size() + qsizetype(simdjson::SIMDJSON_PADDING));
    return bytes;
}

} // namespace

JsonTree JsonTree::parse(QByteArray bytes)
{
    JsonTree tree;
    tree.m_text = padded(std::move(bytes));
    const char *text = tree.m_text.constData();
    ParserFor parser(tree.m_text.size());
    ondemand::document document;
    check(parser.get().iterate(text, size_t(tree.m_text.size()), size_t(tree.m_text.capacity())).get(document));
    Builder builder{.tree = tree, .textEnd = text + tree.m_text.size()};
    ondemand::json_type type {};
    check(document.type().get(type));
    if (type == ondemand::json_type::array) {
        ondemand::array elements;
        check(document.get_array().get(elements));
        builder.array(elements);
    } else if (type == ondemand::json_type::object) {
        ondemand::object members;
        check(document.get_object().get(members));
        builder.object(members);
    } else {
        refuse(QStringLiteral("the text is not an array or an object"));
    }
    refuseTrailingText(document);
    return tree;
}

void JsonTree::parseElements(QByteArray bytes, const std::function<void(const JsonValue &, qsizetype)> &read)
{
    JsonTree tree;
    tree.m_text = padded(std::move(bytes));
    const char *text = tree.m_text.constData();
    ParserFor parser(tree.m_text.size());
    ondemand::document document;
    check(parser.get().iterate(text, size_t(tree.m_text.size()), size_t(tree.m_text.capacity())).get(document));
    Builder builder{.tree = tree, .textEnd = text + tree.m_text.size()};
    ondemand::json_type type {};
    check(document.type().get(type));
    if (type != ondemand::json_type::array) {
        if (type == ondemand::json_type::object)
            throw DecodingError(DecodingError::Case::typeMismatch, {});
        refuse(QStringLiteral("the text is not an array or an object"));
    }
    ondemand::array elements;
    check(document.get_array().get(elements));
    qsizetype index = 0;
    for (auto element : elements) {
        ondemand::value item;
        check(element.get(item));
        tree.m_nodes.clear();
        builder.value(item);
        read(JsonValue(&tree, 0), index++);
    }
    refuseTrailingText(document);
}

JsonValue JsonTree::root() const
{
    return JsonValue(this, 0);
}
