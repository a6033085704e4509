#pragma once

#include "platform/core/ServiceError.h"

// The one error of the retrieval road: link checks, the page session, fetching, staging, message
// rendering and the store's download guards.
class CourtDownloadError final : public ServiceError
{
public:
    enum class Case {
        httpStatus,
        network,
        storage,
        invalidSourceURL,
        untrustedSourceURL,
        untrustedDocumentURL,
        invalidManifest,
        emptyManifest,
        incompleteManifest,
        unsafeFilename,
        responseTooLarge,
        batchTooLarge,
        invalidPDF,
        unsafeStorageTarget,
        taskNotFound,
        taskNotReady,
        taskLockedForReview,
        alreadyRunning,
        anotherDownloadRunning,
        cancelled,
    };

    // `detail` is the payload of `network` and `storage`; the other cases carry none.
    explicit CourtDownloadError(Case errorCase, QString detail = {});
    static CourtDownloadError httpStatus(int statusCode);
    static CourtDownloadError network(QString detail) { return CourtDownloadError(Case::network, std::move(detail)); }
    static CourtDownloadError storage(QString detail) { return CourtDownloadError(Case::storage, std::move(detail)); }

    Case errorCase() const { return m_case; }
    QString detail() const { return m_detail; }
    int statusCode() const { return m_statusCode; }

    bool operator==(const CourtDownloadError &other) const
    {
        return m_case == other.m_case && m_detail == other.m_detail && m_statusCode == other.m_statusCode;
    }

    void raise() const override { throw *this; }
    CourtDownloadError *clone() const override { return new CourtDownloadError(*this); }

private:
    CourtDownloadError(Case errorCase, QString detail, int statusCode);
    static QString messageFor(Case errorCase, const QString &detail, int statusCode);

    Case m_case;
    QString m_detail;
    int m_statusCode = 0;
};
