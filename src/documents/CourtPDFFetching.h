#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QUrl>

// Downloads one PDF from the document storage host into memory.
class CourtPDFFetching
{
public:
    virtual ~CourtPDFFetching() = default;
    // The body of a 200 response from the storage host; throws CourtDownloadError.
    virtual QCoro::Task<QByteArray> fetch(QUrl url) = 0;
};
