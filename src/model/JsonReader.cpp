/*
 * Turns the members of one JSON object into typed values or throws DecodingError. A keyed reader
 * fetches its member through required() or optional(); strings, integers, UUIDs and dates then go
 * with their child path to a static converter, which checks the JSON type before the content. The
 * same converters read list elements. Here typeMismatch means a wrong JSON type or a null where a
 * value is needed, and dataCorrupted a fitting type whose content cannot be used.
 */
#include "JsonReader.h"

#include "platform/core/DateFormats.h"

#include <limits>

JsonReader::JsonReader(const JsonValue &value, const JsonPath &path)
    : m_value(value)
    , m_path(path)
{
    // Checked once here, so the later member lookups can count on an object.
    if (!value.isObject())
        throw DecodingError(DecodingError::Case::typeMismatch, m_path.text());
}

// A missing key and an explicit null fail differently, keyNotFound against typeMismatch, so
// callers get a value that is never null.
JsonValue JsonReader::required(const QString &key) const
{
    const std::optional<JsonValue> found = m_value.member(key);
    if (!found)
        throw DecodingError(DecodingError::Case::keyNotFound, pathFor(key));
    if (found->isNull())
        throw DecodingError(DecodingError::Case::typeMismatch, pathFor(key));
    return *found;
}

std::optional<JsonValue> JsonReader::optional(const QString &key) const
{
    const std::optional<JsonValue> found = m_value.member(key);
    if (!found || found->isNull())
        return std::nullopt;
    return found;
}

QString JsonReader::stringValue(const JsonValue &value, const JsonPath &path)
{
    if (!value.isString())
        throw DecodingError(DecodingError::Case::typeMismatch, path.text());
    return value.toString();
}

qint64 JsonReader::int64Value(const JsonValue &value, const JsonPath &path)
{
    if (!value.isNumber())
        throw DecodingError(DecodingError::Case::typeMismatch, path.text());
    const std::optional<qint64> integer = value.toInteger();
    if (!integer)
        throw DecodingError(DecodingError::Case::dataCorrupted, path.text(),
                            QStringLiteral("不是有效的整数：%1").arg(path.text()));
    return *integer;
}

QUuid JsonReader::uuidValue(const JsonValue &value, const JsonPath &path)
{
    const QString text = stringValue(value, path);
    // fromString() also takes the 38-character form in braces; the length test admits only the
    // bare 36 characters.
    const QUuid uuid = text.size() == 36 ? QUuid::fromString(text) : QUuid();
    // fromString() answers bad text with the null UUID, which all zeros also parse to, so only the
    // text tells a stored null UUID from a failure.
    if (uuid.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000"))
        throw DecodingError(DecodingError::Case::dataCorrupted, path.text(),
                            QStringLiteral("不是有效的 UUID：%1").arg(path.text()));
    return uuid;
}

QDateTime JsonReader::dateValue(const JsonValue &value, const JsonPath &path)
{
    const std::optional<QDateTime> date = DateFormats::parseIso8601(stringValue(value, path));
    if (!date)
        throw DecodingError(DecodingError::Case::dataCorrupted, path.text(),
                            QStringLiteral("日期不是 ISO 8601 整秒格式：%1").arg(path.text()));
    return *date;
}

QString JsonReader::string(const QString &key) const
{
    // The child path is a temporary that points at m_path and views `key`; it lives until this
    // call ends, long enough for the converter to name it in an error.
    return stringValue(required(key), m_path.key(key));
}

std::optional<QString> JsonReader::optionalString(const QString &key) const
{
    const std::optional<JsonValue> value = optional(key);
    if (!value)
        return std::nullopt;
    return stringValue(*value, m_path.key(key));
}

qint64 JsonReader::int64(const QString &key) const
{
    return int64Value(required(key), m_path.key(key));
}

std::optional<qint64> JsonReader::optionalInt64(const QString &key) const
{
    const std::optional<JsonValue> value = optional(key);
    if (!value)
        return std::nullopt;
    return int64Value(*value, m_path.key(key));
}

int JsonReader::integer(const QString &key) const
{
    const qint64 value = int64(key);
    // Tested before narrowing: 2147483648 passes int64() but is refused here instead of wrapping
    // to a negative int.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw DecodingError(DecodingError::Case::dataCorrupted, pathFor(key),
                            QStringLiteral("整数超出范围：%1").arg(pathFor(key)));
    return int(value);
}

std::optional<int> JsonReader::optionalInteger(const QString &key) const
{
    // Only tests for absent or null; integer() looks the key up again and applies its type and
    // range checks.
    if (!optional(key))
        return std::nullopt;
    return integer(key);
}

bool JsonReader::boolean(const QString &key) const
{
    const JsonValue value = required(key);
    // Nothing is converted: a number such as 1 or the string "true" is a typeMismatch.
    if (!value.isBool())
        throw DecodingError(DecodingError::Case::typeMismatch, pathFor(key));
    return value.toBool();
}

std::optional<bool> JsonReader::optionalBoolean(const QString &key) const
{
    if (!optional(key))
        return std::nullopt;
    return boolean(key);
}

QUuid JsonReader::uuid(const QString &key) const
{
    return uuidValue(required(key), m_path.key(key));
}

std::optional<QUuid> JsonReader::optionalUuid(const QString &key) const
{
    const std::optional<JsonValue> value = optional(key);
    if (!value)
        return std::nullopt;
    return uuidValue(*value, m_path.key(key));
}

QDateTime JsonReader::date(const QString &key) const
{
    return dateValue(required(key), m_path.key(key));
}

std::optional<QDateTime> JsonReader::optionalDate(const QString &key) const
{
    const std::optional<JsonValue> value = optional(key);
    if (!value)
        return std::nullopt;
    return dateValue(*value, m_path.key(key));
}

std::optional<QByteArray> JsonReader::optionalBase64(const QString &key) const
{
    const std::optional<QString> text = optionalString(key);
    if (!text)
        return std::nullopt;
    // Without the abort option Qt skips characters outside the alphabet, and damaged data would
    // decode to wrong bytes unnoticed.
    const QByteArray::FromBase64Result decoded
        = QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw DecodingError(DecodingError::Case::dataCorrupted, pathFor(key),
                            QStringLiteral("不是有效的 Base64 数据：%1").arg(pathFor(key)));
    return decoded.decoded;
}

QStringList JsonReader::stringList(const QString &key) const
{
    // The first bad element ends the whole list, and its error carries the index: a null in third
    // place is a typeMismatch at key[2].
    return list(key, &JsonReader::stringValue);
}

std::optional<QStringList> JsonReader::optionalStringList(const QString &key) const
{
    // An absent or null key gives nullopt, while an empty array gives an empty list.
    return optionalList(key, &JsonReader::stringValue);
}

std::optional<QList<qint64>> JsonReader::optionalInt64List(const QString &key) const
{
    return optionalList(key, &JsonReader::int64Value);
}
