#pragma once

#include "model/DecodingError.h"
#include "model/RawValue.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QStringList>
#include <QUuid>

#include <optional>

// Reads the fields of one stored JSON object strictly: a required key must be there, a missing or
// null optional key reads as absent, and unknown keys are ignored. Every error names its coding path.
class JsonReader
{
public:
    // `value` must be an object; `path` is where it stands, for error messages ("" at the top).
    JsonReader(const QJsonValue &value, QString path);

    QString path() const { return m_path; }
    QString pathFor(const QString &key) const;
    static QString pathForIndex(const QString &path, qsizetype index);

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
    auto list(const QString &key, Decode decode) const -> QList<decltype(decode(QJsonValue(), QString()))>
    {
        return listFrom(required(key), pathFor(key), decode);
    }
    template<typename Decode>
    auto optionalList(const QString &key, Decode decode) const
        -> std::optional<QList<decltype(decode(QJsonValue(), QString()))>>
    {
        const std::optional<QJsonValue> value = optional(key);
        if (!value)
            return std::nullopt;
        return listFrom(*value, pathFor(key), decode);
    }

    // The element readers used by the lists above, usable on their own.
    static QString stringValue(const QJsonValue &value, const QString &path);
    static qint64 int64Value(const QJsonValue &value, const QString &path);
    static QUuid uuidValue(const QJsonValue &value, const QString &path);
    static QDateTime dateValue(const QJsonValue &value, const QString &path);

private:
    QJsonValue required(const QString &key) const;
    std::optional<QJsonValue> optional(const QString &key) const;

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
    static auto listFrom(const QJsonValue &value, const QString &path, Decode decode)
        -> QList<decltype(decode(QJsonValue(), QString()))>
    {
        if (!value.isArray())
            throw DecodingError(DecodingError::Case::typeMismatch, path);
        const QJsonArray array = value.toArray();
        QList<decltype(decode(QJsonValue(), QString()))> result;
        result.reserve(array.size());
        for (qsizetype index = 0; index < array.size(); ++index)
            result.append(decode(array.at(index), pathForIndex(path, index)));
        return result;
    }

    QJsonObject m_object;
    QString m_path;
};
