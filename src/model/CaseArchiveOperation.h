#pragma once

#include <QString>

#include <array>

// Why an archive folder record exists; also the `archiveOperation` of an audit event.
enum class CaseArchiveOperation { initialArchive, correctiveRearchive };

inline QString rawValue(CaseArchiveOperation operation)
{
    switch (operation) {
    case CaseArchiveOperation::initialArchive:
        return QStringLiteral("initialArchive");
    case CaseArchiveOperation::correctiveRearchive:
        return QStringLiteral("correctiveRearchive");
    }
    Q_UNREACHABLE();
}

constexpr std::array<CaseArchiveOperation, 2> allCasesOf(CaseArchiveOperation)
{
    return {CaseArchiveOperation::initialArchive, CaseArchiveOperation::correctiveRearchive};
}
