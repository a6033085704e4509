#include "JsonWriter.h"

#include "platform/core/DateFormats.h"

void JsonWriter::insert(const QString &key, const QList<qint64> &value)
{
    QJsonArray array;
    for (const qint64 number : value)
        array.append(QJsonValue(number));
    m_object.insert(key, array);
}

QString JsonWriter::dateText(const QDateTime &value)
{
    return DateFormats::iso8601(value);
}
