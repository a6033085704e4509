#pragma once

#include "documents/CourtLinkPolicy.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>

struct CourtRemoteDocument;

// Reads the court page's JSON document list: {"code": 200, "data": [{"wjlj": …, "c_stbh": …}]}.
class CourtDocumentManifest
{
public:
    // The value of "code" (undefined when absent): the number 200 (truncated first) or the string "200".
    static bool isSuccessCode(const QJsonValue &code);

    // The documents in the order first seen; an entry without a trusted path or a safe name is
    // skipped. Throws CourtDownloadError (invalidManifest) when the list itself is unreadable.
    static QList<CourtRemoteDocument> parse(const QByteArray &bytes, const CourtLinkPolicy &policy = CourtLinkPolicy());
};
