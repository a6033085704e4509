/*
 * Turns Qt objects and arrays into JSON bytes and back through a temporary QJsonDocument. Text the
 * parser refuses becomes a DecodingError with an empty path, as no field is being read yet; the
 * byte offset in the message locates the fault instead.
 */
#include "JsonDocuments.h"

#include "model/DecodingError.h"

#include <QJsonDocument>

QByteArray JsonDocuments::compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray JsonDocuments::compact(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QByteArray JsonDocuments::pretty(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

QByteArray JsonDocuments::pretty(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

QJsonValue JsonDocuments::parse(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodingError(DecodingError::Case::dataCorrupted, {},
                            QStringLiteral("JSON 文本无效（第 %1 字节）：%2").arg(error.offset).arg(error.errorString()));
    // The result keeps its kind; whatever parsed without being an array goes through object().
    if (document.isArray())
        return document.array();
    return document.object();
}
