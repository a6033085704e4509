#pragma once

#include "model/RawValue.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

// Builds one stored JSON object: an absent optional field leaves its key out (no null is ever
// written); UUIDs in upper case, dates as whole-second UTC ISO-8601, bytes as padded Base64.
// Integers stay exact: Qt writes a 64-bit integer value as its decimal digits.
class JsonWriter
{
public:
    QJsonObject object() const { return m_object; }

    void insert(const QString &key, const QJsonValue &value) { m_object.insert(key, value); }
    void insert(const QString &key, const QString &value) { m_object.insert(key, value); }
    void insert(const QString &key, qint64 value) { m_object.insert(key, QJsonValue(value)); }
    void insert(const QString &key, int value) { m_object.insert(key, QJsonValue(qint64(value))); }
    void insert(const QString &key, bool value) { m_object.insert(key, value); }
    void insert(const QString &key, const QUuid &value) { m_object.insert(key, uuidText(value)); }
    void insert(const QString &key, const QDateTime &value) { m_object.insert(key, dateText(value)); }
    void insert(const QString &key, const QByteArray &value) { m_object.insert(key, QString::fromLatin1(value.toBase64())); }
    void insert(const QString &key, const QStringList &value) { m_object.insert(key, QJsonArray::fromStringList(value)); }
    void insert(const QString &key, const QList<qint64> &value);

    template<typename E>
        requires std::is_enum_v<E>
    void insert(const QString &key, E value)
    {
        m_object.insert(key, rawValue(value));
    }

    template<typename T>
    void insert(const QString &key, const std::optional<T> &value)
    {
        if (value)
            insert(key, *value);
    }

    // `encode(element)` gives the JSON value of one element.
    template<typename T, typename Encode>
    void insertList(const QString &key, const QList<T> &values, Encode encode)
    {
        QJsonArray array;
        for (const T &value : values)
            array.append(std::invoke(encode, value));
        m_object.insert(key, array);
    }
    template<typename T, typename Encode>
    void insertList(const QString &key, const std::optional<QList<T>> &values, Encode encode)
    {
        if (values)
            insertList(key, *values, encode);
    }

    static QString uuidText(const QUuid &value) { return value.toString(QUuid::WithoutBraces).toUpper(); }
    static QString dateText(const QDateTime &value);

private:
    QJsonObject m_object;
};
