/*
 * Reads typed values out of a JsonTree's flat node list, where a container is followed directly by
 * everything inside it. A value is only a tree pointer and a node index, so copying one is cheap
 * and nothing is decoded until it is asked for. Walking goes from one value to the next through
 * the node's end index, and a string is read from the tree's text, by way of unescaped when it
 * holds escapes. Asking for the wrong kind gives an empty or zero result, not an exception.
 */
#include "JsonValue.h"

#include "model/JsonTree.h"

#include <cmath>
#include <cstring>

namespace {

constexpr size_t valuesWorthSharingStrings = 64;

// Needs four readable bytes at `digits`; unescaped checks that before the call. Each digit moves
// the unit up by four bits, so "00e9" goes 0, 0, 0xe, 0xe9. Any other character gives nothing.
std::optional<char16_t> hexUnit(const char *digits)
{
    char16_t unit = 0;
    for (int position = 0; position < 4; ++position) {
        const char digit = digits[position];
        unit <<= 4;
        if (digit >= '0' && digit <= '9')
            unit |= char16_t(digit - '0');
        else if (digit >= 'a' && digit <= 'f')
            unit |= char16_t(digit - 'a' + 10);
        else if (digit >= 'A' && digit <= 'F')
            unit |= char16_t(digit - 'A' + 10);
        else
            return std::nullopt;
    }
    return unit;
}

} // namespace

bool JsonValue::isNull() const
{
    return m_tree->m_nodes[m_index].kind == JsonTree::Kind::null;
}

bool JsonValue::isBool() const
{
    return m_tree->m_nodes[m_index].kind == JsonTree::Kind::boolean;
}

bool JsonValue::isString() const
{
    return m_tree->m_nodes[m_index].kind == JsonTree::Kind::string;
}

bool JsonValue::isNumber() const
{
    const JsonTree::Kind kind = m_tree->m_nodes[m_index].kind;
    return kind == JsonTree::Kind::integer || kind == JsonTree::Kind::number;
}

bool JsonValue::isArray() const
{
    return m_tree->m_nodes[m_index].kind == JsonTree::Kind::array;
}

bool JsonValue::isObject() const
{
    return m_tree->m_nodes[m_index].kind == JsonTree::Kind::object;
}

bool JsonValue::toBool() const
{
    return isBool() && m_tree->m_nodes[m_index].flag;
}

QString JsonValue::toString() const
{
    const JsonTree::Node &node = m_tree->m_nodes[m_index];
    if (node.kind != JsonTree::Kind::string)
        return {};
    // The flag marks a string with escapes; the rest take the direct conversion. A malformed
    // escape reads as an empty string here, although unescaped itself reports it.
    const auto decode = [&node] {
        return node.flag ? unescaped(node.text, node.length).value_or(QString()) : QString::fromUtf8(node.text, node.length);
    };
    // A small value has nothing worth sharing.
    if (m_tree->m_nodes.size() < valuesWorthSharingStrings)
        return decode();
    // The key is a view of the text as written, so a lookup copies nothing. Storing changes the
    // tree behind a const pointer and takes no lock: the strings of one tree must be read by one
    // thread at a time.
    const std::string_view written(node.text, node.length);
    const auto known = m_tree->m_strings.find(written);
    if (known != m_tree->m_strings.end())
        return known->second;
    QString text = decode();
    m_tree->m_strings.emplace(written, text);
    return text;
}

std::optional<qint64> JsonValue::toInteger() const
{
    const JsonTree::Node &node = m_tree->m_nodes[m_index];
    if (node.kind == JsonTree::Kind::integer)
        return node.integer;
    // A number written with a fraction or exponent counts when it is whole and inside the range.
    constexpr double limit = 9223372036854775808.0; // 2^63
    // 2^63 is a double but not a qint64, so the upper bound is exclusive and the lower one
    // inclusive. 1e3 gives 1000; 1.5 and 9223372036854775808.0 give nothing.
    if (node.kind == JsonTree::Kind::number && std::isfinite(node.number) && std::trunc(node.number) == node.number
        && node.number >= -limit && node.number < limit)
        return qint64(node.number);
    return std::nullopt;
}

// An integer beyond 2^53 may be rounded here; toInteger keeps it exact.
double JsonValue::toDouble() const
{
    const JsonTree::Node &node = m_tree->m_nodes[m_index];
    if (node.kind == JsonTree::Kind::integer)
        return double(node.integer);
    return node.kind == JsonTree::Kind::number ? node.number : 0.0;
}

std::optional<JsonValue> JsonValue::member(QStringView key) const
{
    const JsonTree::Node &node = m_tree->m_nodes[m_index];
    if (node.kind != JsonTree::Kind::object)
        return std::nullopt;
    // An object's nodes alternate between name and value. In {"a":[1,2],"b":3} the names sit at
    // offsets 1 and 5: the array at 2 ends at 5, so a search for "b" jumps over its elements.
    quint32 index = m_index + 1;
    while (index < node.end) {
        const JsonTree::Node &name = m_tree->m_nodes[index];
        const quint32 valueIndex = index + 1;
        bool matches = false;
        if (!name.flag) {
            // Keys are ASCII field names; a key with other characters simply never matches one.
            matches = qsizetype(name.length) == key.size();
            for (quint32 position = 0; matches && position < name.length; ++position)
                matches = char16_t(uchar(name.text[position])) == key[position].unicode();
        } else {
            // An empty optional equals no string, so a name with a malformed escape matches no
            // key, not even an empty one.
            matches = unescaped(name.text, name.length) == key.toString();
        }
        if (matches)
            return JsonValue(m_tree, valueIndex);
        index = m_tree->m_nodes[valueIndex].end;
    }
    return std::nullopt;
}

qsizetype JsonValue::size() const
{
    const JsonTree::Node &node = m_tree->m_nodes[m_index];
    return node.kind == JsonTree::Kind::array || node.kind == JsonTree::Kind::object ? node.length : 0;
}

JsonValue::Iterator &JsonValue::Iterator::operator++()
{
    m_index = m_tree->m_nodes[m_index].end;
    return *this;
}

JsonValue::Range JsonValue::elements() const
{
    const JsonTree::Node &node = m_tree->m_nodes[m_index];
    // Two equal iterators make a loop over any other kind run zero times. An empty array behaves
    // the same, since its end is m_index + 1.
    if (node.kind != JsonTree::Kind::array)
        return {Iterator(m_tree, m_index), Iterator(m_tree, m_index)};
    return {Iterator(m_tree, m_index + 1), Iterator(m_tree, node.end)};
}

std::optional<QString> JsonValue::unescaped(const char *text, quint32 length)
{
    QString result;
    // UTF-8 never takes fewer bytes than UTF-16 takes units, and escapes only shrink, so the
    // result fits without growing.
    result.reserve(length);
    const char *cursor = text;
    const char *const end = text + length;
    while (cursor < end) {
        // A backslash byte cannot occur inside a multi-byte UTF-8 character, so cutting the text
        // here splits none.
        const auto *backslash = static_cast<const char *>(std::memchr(cursor, '\\', size_t(end - cursor)));
        const char *runEnd = backslash ? backslash : end;
        result.append(QString::fromUtf8(cursor, runEnd - cursor));
        if (!backslash)
            break;
        if (end - backslash < 2)
            return std::nullopt;
        cursor = backslash + 2;
        switch (backslash[1]) {
        case '"': result.append(QLatin1Char('"')); break;
        case '\\': result.append(QLatin1Char('\\')); break;
        case '/': result.append(QLatin1Char('/')); break;
        case 'b': result.append(QLatin1Char('\b')); break;
        case 'f': result.append(QLatin1Char('\f')); break;
        case 'n': result.append(QLatin1Char('\n')); break;
        case 'r': result.append(QLatin1Char('\r')); break;
        case 't': result.append(QLatin1Char('\t')); break;
        case 'u': {
            if (end - cursor < 4)
                return std::nullopt;
            const std::optional<char16_t> unit = hexUnit(cursor);
            if (!unit)
                return std::nullopt;
            // Two escapes in a row that form a surrogate pair become one character just by
            // standing side by side.
            result.append(QChar(*unit));
            cursor += 4;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return result;
}
