#pragma once

#include "model/CaseArchiveFailureCategory.h"
#include "platform/core/ServiceError.h"

// Every error of the archiver's own making. The message is the fixed text followed directly by the
// payload (a document's name or a file name in the case folder) where the case has one.
class CaseDocumentArchiveError final : public ServiceError
{
public:
    enum class Case {
        sourcePathMissing,         // documentName
        sourceOutsideTaskStaging,  // documentName
        sourceMissing,             // documentName
        unsafeSource,              // documentName
        sourceIsNotRegularFile,    // documentName
        sourceIsNotPDF,            // documentName
        sourceTooLarge,            // documentName
        sourceHashMissing,         // documentName
        sourceHashMismatch,        // documentName
        unsafeFilename,            // documentName
        destinationBecameOccupied, // filename
        copyVerificationFailed,    // filename
        rollbackFailed,            // filename
        emptyDocumentList,
        unsafeStagingRoot,
        targetMissing,
        targetIsNotDirectory,
        unsafeTarget,
    };

    explicit CaseDocumentArchiveError(Case errorCase, QString payload = {});

    Case errorCase() const { return m_case; }
    // Which kind of failure a case is: decides whether an archive may be tried again.
    static CaseArchiveFailureCategory failureCategory(Case errorCase);
    // The document name or file name the case carries; empty for the cases without one.
    QString payload() const { return m_payload; }

    bool operator==(const CaseDocumentArchiveError &other) const
    {
        return m_case == other.m_case && m_payload == other.m_payload;
    }

    void raise() const override { throw *this; }
    CaseDocumentArchiveError *clone() const override { return new CaseDocumentArchiveError(*this); }

private:
    static QString messageFor(Case errorCase, const QString &payload);

    Case m_case;
    QString m_payload;
};
