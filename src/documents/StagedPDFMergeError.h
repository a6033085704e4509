#pragma once

#include "platform/core/ServiceError.h"

// A failure of merging a task's staged PDFs. Nothing the merge read is ever changed by it.
class StagedPDFMergeError final : public ServiceError
{
public:
    enum class Case {
        insufficientSourcePDFs,
        sourcePathMissing,
        sourceOutsideTaskStaging,
        sourceMissing,
        unsafeSource,
        sourceIsNotPDF,
        sourceTooLarge,
        sourceHashMissing,
        sourceHashMismatch,
        storage,
        unsafeStagingRoot,
        batchTooLarge,
        outputTooLarge,
        unsafeOutput,
        writeFailed,
        outputVerificationFailed,
    };

    // A case without payload; the payload cases have their own constructors below.
    explicit StagedPDFMergeError(Case errorCase);
    static StagedPDFMergeError insufficientSourcePDFs(int actual);
    // One of the cases that name a source document.
    static StagedPDFMergeError forDocument(Case errorCase, QString documentName);
    static StagedPDFMergeError storage(QString detail);

    Case errorCase() const { return m_case; }
    int actual() const { return m_actual; }
    QString documentName() const { return m_documentName; }
    QString detail() const { return m_detail; }

    bool operator==(const StagedPDFMergeError &other) const
    {
        return m_case == other.m_case && m_actual == other.m_actual && m_documentName == other.m_documentName
            && m_detail == other.m_detail;
    }

    void raise() const override { throw *this; }
    StagedPDFMergeError *clone() const override { return new StagedPDFMergeError(*this); }

private:
    StagedPDFMergeError(Case errorCase, int actual, QString documentName, QString detail);
    static QString messageFor(Case errorCase, int actual, const QString &documentName, const QString &detail);

    Case m_case;
    int m_actual = 0;
    QString m_documentName;
    QString m_detail;
};
