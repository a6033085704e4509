#pragma once

#include "model/DecodingError.h"
#include "model/JsonPath.h"
#include "model/JsonValue.h"
#include "model/RawValue.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <utility>

// Reads the fields of one stored JSON object strictly: a required key must be there, a missing or
// null optional key reads as absent, and unknown keys are ignored. Every error names its coding path.
class JsonReader
{
public:
    // `value` must be an object; `path` is where it stands, for error messages (empty at the top).
    JsonReader(const JsonValue &value, const JsonPath &path);

    const JsonPath &path() const { return m_path; }
    QString pathFor(const QString &key) const { return m_path.key(key).text(); }

    QString string(const QString &key) const;
    std::optional<QString> optionalString(const QString &key) const;
    // Integers are read from the JSON text exactly, the whole signed 64-bit range included.
    qint64 int64(const QString &key) const;
    std::optional<qint64> optionalInt64(const QString &key) const;
    int integer(const QString &key) const;
    std::optional<int> optionalInteger(const QString &key) const;
    bool boolean(const QString &key) const;
    std::optional<bool> optionalBoolean(const QString &key) const;
    QUuid uuid(const QString &key) const;
    std::optional<QUuid> optionalUuid(const QString &key) const;
    // ISO-8601 internet date-time with whole seconds; a fraction of a second is refused.
    QDateTime date(const QString &key) const;
    std::optional<QDateTime> optionalDate(const QString &key) const;
    std::optional<QByteArray> optionalBase64(const QString &key) const;
    QStringList stringList(const QString &key) const;
    std::optional<QStringList> optionalStringList(const QString &key) const;
    std::optional<QList<qint64>> optionalInt64List(const QString &key) const;

    template<typename E>
    E rawEnum(const QString &key) const
    {
        return enumFrom<E>(string(key), key);
    }
    template<typename E>
    std::optional<E> optionalRawEnum(const QString &key) const
    {
        const std::optional<QString> raw = optionalString(key);
        if (!raw)
            return std::nullopt;
        return enumFrom<E>(*raw, key);
    }

    // `decode(value, path)` reads one element.
    template<typename Decode>
    auto list(const QString &key, Decode decode) const
        -> QList<decltype(decode(std::declval<const JsonValue &>(), JsonPath()))>
    {
        return listFrom(required(key), m_path.key(key), decode);
    }
    template<typename Decode>
    auto optionalList(const QString &key, Decode decode) const
        -> std::optional<QList<decltype(decode(std::declval<const JsonValue &>(), JsonPath()))>>
    {
        const std::optional<JsonValue> value = optional(key);
        if (!value)
            return std::nullopt;
        return listFrom(*value, m_path.key(key), decode);
    }

    // The element readers used by the lists above, usable on their own.
    static QString stringValue(const JsonValue &value, const JsonPath &path);
    static qint64 int64Value(const JsonValue &value, const JsonPath &path);
    static QUuid uuidValue(const JsonValue &value, const JsonPath &path);
    static QDateTime dateValue(const JsonValue &value, const JsonPath &path);

private:
    JsonValue required(const QString &key) const;
    std::optional<JsonValue> optional(const QString &key) const;

    template<typename E>
    E enumFrom(const QString &raw, const QString &key) const
    {
        const std::optional<E> value = fromRawValue<E>(raw);
        if (!value)
            throw DecodingError(DecodingError::Case::dataCorrupted, pathFor(key),
                                QStringLiteral("无法识别的取值“%1”：%2").arg(raw, pathFor(key)));
        return *value;
    }

    template<typename Decode>
    static auto listFrom(const JsonValue &value, const JsonPath &path, Decode decode)
        -> QList<decltype(decode(std::declval<const JsonValue &>(), JsonPath()))>
    {
        if (!value.isArray())
            throw DecodingError(DecodingError::Case::typeMismatch, path.text());
        QList<decltype(decode(std::declval<const JsonValue &>(), JsonPath()))> result;
        result.reserve(value.size());
        qsizetype index = 0;
        for (const JsonValue element : value.elements())
            result.append(decode(element, path.index(index++)));
        return result;
    }

    JsonValue m_value;
    JsonPath m_path;
};
