#include "JsonTree.h"

#include "model/DecodingError.h"
#include "model/JsonArraySplitter.h"
#include "model/JsonValue.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentMap>

#include <simdjson.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <string_view>

namespace ondemand = simdjson::ondemand;

static_assert(JsonTree::padding >= qsizetype(simdjson::SIMDJSON_PADDING));

namespace {

[[noreturn]] void refuse(const QString &reason)
{
    throw DecodingError(DecodingError::Case::dataCorrupted, {}, QStringLiteral("JSON 文本无效：%1").arg(reason));
}

// The parser's own words are English: the user reads the cause in Chinese, with the parser's text kept
// only after a cause too vague to act on.
QString causeOf(simdjson::error_code error)
{
    switch (error) {
    case simdjson::CAPACITY:
    case simdjson::MEMALLOC:
        return QStringLiteral("文本过大，无法读取");
    case simdjson::DEPTH_ERROR:
        return QStringLiteral("嵌套层级过深");
    case simdjson::STRING_ERROR:
    case simdjson::UNESCAPED_CHARS:
    case simdjson::UNCLOSED_STRING:
        return QStringLiteral("字符串不完整或含有未转义的字符");
    case simdjson::T_ATOM_ERROR:
    case simdjson::F_ATOM_ERROR:
    case simdjson::N_ATOM_ERROR:
        return QStringLiteral("含有无效的 true、false 或 null");
    case simdjson::NUMBER_ERROR:
    case simdjson::NUMBER_OUT_OF_RANGE:
        return QStringLiteral("含有无效或超出范围的数字");
    case simdjson::UTF8_ERROR:
        return QStringLiteral("不是有效的 UTF-8 文本");
    case simdjson::EMPTY:
        return QStringLiteral("文件为空");
    case simdjson::INCORRECT_TYPE:
        return QStringLiteral("某个值的类型与所需不符");
    case simdjson::INCOMPLETE_ARRAY_OR_OBJECT:
        return QStringLiteral("文本在数组或对象结束前中断");
    case simdjson::TRAILING_CONTENT:
        return QStringLiteral("顶层值之后还有多余内容");
    default:
        return QStringLiteral("结构有误（%1）").arg(QString::fromUtf8(simdjson::error_message(error)));
    }
}

void check(simdjson::error_code error)
{
    if (error != simdjson::SUCCESS)
        refuse(causeOf(error));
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
        refuse(QStringLiteral("顶层值之后还有多余内容"));
}

} // namespace

struct JsonTree::Builder {
    JsonTree &tree;
    const char *textEnd;

    quint32 push(Kind kind)
    {
        if (tree.m_nodes.size() >= std::numeric_limits<quint32>::max())
            refuse(QStringLiteral("值的数量过多"));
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
                refuse(QStringLiteral("字符串缺少结尾的引号"));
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
            refuse(QStringLiteral("字符串含有无效的转义"));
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
                refuse(QStringLiteral("含有无效的 true、false 或 null"));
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
    if (bytes.capacity() - bytes.size() < JsonTree::padding)
        bytes.reserve(bytes.size() + JsonTree::padding);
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
        refuse(QStringLiteral("顶层不是数组或对象"));
    }
    refuseTrailingText(document);
    return tree;
}

namespace {

// Where one array element's text lies in the whole; its insides are checked when it is read.
std::string_view extent(ondemand::value &item)
{
    ondemand::json_type type {};
    check(item.type().get(type));
    std::string_view text;
    if (type == ondemand::json_type::object) {
        ondemand::object members;
        check(item.get_object().get(members));
        check(members.raw_json().get(text));
    } else if (type == ondemand::json_type::array) {
        ondemand::array elements;
        check(item.get_array().get(elements));
        check(elements.raw_json().get(text));
    } else {
        text = item.raw_json_token();
    }
    return text;
}

// Fewer elements than this are not worth a thread.
constexpr qsizetype elementsPerPiece = 64;

} // namespace

void JsonTree::forEachElement(QByteArray bytes, const std::function<void(qsizetype)> &prepare,
                              const std::function<void(const JsonValue &, qsizetype)> &read)
{
    const QByteArray text = padded(std::move(bytes));
    // A text in the plain shape is cut into its elements on all cores; any other is walked in order,
    // which also finds the fault where there is one.
    if (const std::optional<std::vector<std::string_view>> plain =
            JsonArraySplitter::elements(std::string_view(text.constData(), size_t(text.size())))) {
        prepare(qsizetype(plain->size()));
        readElements(*plain, 0, read);
        return;
    }
    ParserFor parser(text.size());
    ondemand::document document;
    check(parser.get().iterate(text.constData(), size_t(text.size()), size_t(text.capacity())).get(document));
    ondemand::json_type type {};
    check(document.type().get(type));
    if (type != ondemand::json_type::array) {
        if (type == ondemand::json_type::object)
            throw DecodingError(DecodingError::Case::typeMismatch, {});
        refuse(QStringLiteral("顶层不是数组或对象"));
    }
    ondemand::array elements;
    check(document.get_array().get(elements));
    // A fault in the array's own structure comes after the elements before it, so it waits until
    // they are read.
    std::vector<std::string_view> extents;
    std::exception_ptr structureFault;
    try {
        for (auto element : elements) {
            ondemand::value item;
            check(element.get(item));
            extents.push_back(extent(item));
        }
        refuseTrailingText(document);
    } catch (const DecodingError &) {
        structureFault = std::current_exception();
    }
    prepare(qsizetype(extents.size()));
    readElements(extents, 0, read);
    if (structureFault)
        std::rethrow_exception(structureFault);
}

void JsonTree::forEachElementRead(const ReadAt &readAt, const std::function<void(qsizetype)> &prepare,
                                  const std::function<void(const JsonValue &, qsizetype)> &read)
{
    // Left uninitialised: only the pages a read fills are ever touched, so a short text costs little.
    QByteArray buffer(bytesPerRead, Qt::Uninitialized);
    size_t held = 0;
    qint64 offset = 0;
    JsonArraySplitter splitter;
    qsizetype count = 0;
    // An element's fault is thrown once the rest of the text is known to be in the plain shape: were it
    // not, the walk in order could meet another fault first.
    std::exception_ptr elementFault;
    for (bool last = false; !last;) {
        if (held == size_t(buffer.size()))
            buffer.resize(buffer.size() * 2);
        const qint64 got = readAt(buffer.data() + held, buffer.size() - qint64(held), offset);
        offset += got;
        held += size_t(got);
        last = got == 0;
        size_t usable = held;
        if (!last) {
            // Whole lines only, so that no piece ends inside a string; without a new line feed there is
            // nothing new to split.
            const auto *feed = static_cast<const char *>(memrchr(buffer.data() + held - size_t(got), '\n', size_t(got)));
            if (!feed)
                continue;
            usable = size_t(feed + 1 - buffer.data());
        }
        // An empty text is walked whole below, which names its fault.
        std::optional<JsonArraySplitter::Piece> piece;
        if (offset > 0)
            piece = splitter.feed(std::string_view(buffer.data(), usable), last);
        if (!piece) {
            forEachElement(readWhole(readAt), prepare, read);
            return;
        }
        if (!elementFault && !piece->elements.empty()) {
            prepare(count + qsizetype(piece->elements.size()));
            try {
                readElements(piece->elements, count, read);
            } catch (const DecodingError &) {
                elementFault = std::current_exception();
            }
            count += qsizetype(piece->elements.size());
        }
        std::memmove(buffer.data(), buffer.data() + piece->consumed, held - piece->consumed);
        held -= piece->consumed;
    }
    if (elementFault)
        std::rethrow_exception(elementFault);
}

QByteArray JsonTree::readWhole(const ReadAt &readAt)
{
    QByteArray bytes;
    for (;;) {
        const qsizetype held = bytes.size();
        bytes.resize(held + bytesPerRead);
        const qint64 got = readAt(bytes.data() + held, bytesPerRead, held);
        bytes.resize(held + got);
        if (got == 0)
            return bytes;
    }
}

void JsonTree::readElements(const std::vector<std::string_view> &extents, qsizetype firstIndex,
                            const std::function<void(const JsonValue &, qsizetype)> &read)
{
    const qsizetype count = qsizetype(extents.size());

    struct Piece {
        qsizetype first = 0;
        qsizetype last = 0;
        std::exception_ptr fault {}; // the piece's first, which stops it
    };
    const qsizetype pieceCount = std::clamp<qsizetype>(count / elementsPerPiece, 1, 4 * QThread::idealThreadCount());
    std::vector<Piece> pieces;
    for (qsizetype piece = 0; piece < pieceCount; ++piece)
        pieces.push_back({.first = count * piece / pieceCount, .last = count * (piece + 1) / pieceCount});
    QtConcurrent::blockingMap(pieces, [&extents, &read, firstIndex](Piece &piece) {
        try {
            for (qsizetype index = piece.first; index < piece.last; ++index) {
                // Read alone, as the one element of an array, so every kind of value parses alike.
                const std::string_view element = extents[size_t(index)];
                QByteArray wrapped;
                wrapped.reserve(qsizetype(element.size()) + 2 + padding);
                wrapped.append('[').append(element.data(), qsizetype(element.size())).append(']');
                const JsonTree tree = parse(std::move(wrapped));
                read(JsonValue(&tree, 1), firstIndex + index);
            }
        } catch (...) {
            piece.fault = std::current_exception();
        }
    });
    for (const Piece &piece : pieces) {
        if (piece.fault)
            std::rethrow_exception(piece.fault);
    }
}

JsonValue JsonTree::root() const
{
    return JsonValue(this, 0);
}
