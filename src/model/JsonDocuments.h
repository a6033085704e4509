#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

// Whole JSON texts. Objects come out with their keys sorted (Qt keeps them so) and integers exact.
class JsonDocuments
{
public:
    static QByteArray compact(const QJsonObject &object);
    static QByteArray compact(const QJsonArray &array);
    // The indented file form.
    static QByteArray pretty(const QJsonObject &object);
    static QByteArray pretty(const QJsonArray &array);
    // The top-level object or array of `bytes`; throws DecodingError when the text is not JSON.
    static QJsonValue parse(const QByteArray &bytes);
};
