#pragma once

#include "platform/core/ServiceError.h"

// The errors of the archive source resolver. The message is the fixed text followed directly by the
// document name where the case carries one; `sourceCountMismatch` carries two counts instead.
class ArchiveSourceResolutionError final : public ServiceError
{
public:
    enum class Case {
        invalidExpectedFilename, // documentName
        invalidExpectedHash,     // documentName
        sourcePathMissing,       // documentName
        sourceOutsideTaskStaging, // documentName
        sourceMissing,           // documentName
        unsafeSource,            // documentName
        sourceIsNotRegularFile,  // documentName
        sourceIsNotPDF,          // documentName
        sourceTooLarge,          // documentName
        invalidSourceHash,       // documentName
        sourceHashMismatch,      // documentName
        sourceCountMismatch,     // expected, actual
        sourceNotFound,          // documentName
        ambiguousSource,         // documentName
        taskIsNotArchived,
        emptyExpectedDocuments,
        unsafeStagingRoot,
        taskStagingDirectoryMissing,
        unsafeTaskStagingDirectory,
        stagingDirectoryUnreadable,
    };

    explicit ArchiveSourceResolutionError(Case errorCase, QString documentName = {});
    static ArchiveSourceResolutionError sourceCountMismatch(int expected, int actual);

    Case errorCase() const { return m_case; }
    QString documentName() const { return m_documentName; }
    int expectedCount() const { return m_expected; }
    int actualCount() const { return m_actual; }

    bool operator==(const ArchiveSourceResolutionError &other) const
    {
        return m_case == other.m_case && m_documentName == other.m_documentName && m_expected == other.m_expected
            && m_actual == other.m_actual;
    }

    void raise() const override { throw *this; }
    ArchiveSourceResolutionError *clone() const override { return new ArchiveSourceResolutionError(*this); }

private:
    ArchiveSourceResolutionError(Case errorCase, QString documentName, int expected, int actual);
    static QString messageFor(Case errorCase, const QString &documentName, int expected, int actual);

    Case m_case;
    QString m_documentName;
    int m_expected = 0;
    int m_actual = 0;
};
