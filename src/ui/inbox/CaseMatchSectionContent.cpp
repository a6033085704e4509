/*
 * Derives the texts, symbols and visibility rules of the case-match section from a task or its
 * match basis. The functions keep no state, so the section can call them in any order while it
 * builds its widgets. A missing optional value leads to a general text, an empty list or no label.
 */
#include "ui/inbox/CaseMatchSectionContent.h"

#include "model/CaseMatchBasisLabel.h"
#include "store/DeliveryStore.h"

#include <QDir>

CaseMatchSectionFrame caseMatchSectionFrame(const std::optional<CaseMatchBasis> &basis)
{
    // An empty optional compares unequal to the value, so a task without a basis gets the general
    // frame below.
    if (basis == CaseMatchBasis::manualArchiveDirectory)
        return {QStringLiteral("本案归档目录"), QStringLiteral("folder.badge.person.crop")};
    return {QStringLiteral("案件匹配"), QStringLiteral("folder.badge.questionmark")};
}

std::optional<QString> caseMatchBasisLabel(const std::optional<CaseMatchBasis> &basis)
{
    if (!basis)
        return std::nullopt;
    return matchBasisLabel(*basis);
}

QList<CaseArchiveDirectoryRecord> earlierArchiveFolders(const DeliveryTask &task)
{
    if (task.status != DeliveryTaskStatus::completed)
        return {};
    QList<CaseArchiveDirectoryRecord> earlier;
    for (const CaseArchiveDirectoryRecord &record : task.archiveDirectoryRecords.value_or(
             QList<CaseArchiveDirectoryRecord>())) {
        // With records for /a, /b and /c and /b as the current folder, /a and /c remain. Without a
        // current folder every record counts as earlier.
        if (!task.matchedCasePath || !DeliveryStore::isSameDirectory(record.directoryPath, *task.matchedCasePath))
            earlier.append(record);
    }
    return earlier;
}

QString earlierArchiveFoldersLabel(qsizetype count)
{
    return QStringLiteral("曾用归档目录（%1）").arg(count);
}

QString earlierArchiveFolderDetail(const CaseArchiveDirectoryRecord &record)
{
    // Counts the documents of this one record, so three give "3 份文书 · 原文件未自动删除".
    return QString::number(record.documents.size()) + QStringLiteral(" 份文书 · 原文件未自动删除");
}

QString unmatchedReason(const DeliveryTask &task)
{
    // Only an absent reason is replaced; one that is present but empty is returned as it is.
    return task.reviewReason.value_or(QStringLiteral("尚未形成唯一匹配"));
}

QString caseMatchNote(const std::optional<CaseMatchBasis> &basis)
{
    if (basis == CaseMatchBasis::manualArchiveDirectory)
        return QStringLiteral("该目录由您为本案单独授权；本次归档不会读取、改变或重建全局案件根目录。");
    return QStringLiteral("案号优先；案号未命中时可用完整当事人名称匹配，多候选只需选择一次。");
}

bool showsOpenArchiveFolderButton(const DeliveryTask &task)
{
    // Both conditions count: a matched task that is not yet completed shows its path without the
    // button.
    return task.matchedCasePath && task.status == DeliveryTaskStatus::completed;
}

QString archiveFolderOpenedMessage(const QString &folderPath)
{
    // Names only the last folder of the path: /cases/2024 appears as 2024.
    return QStringLiteral("已在文件管理器中打开当前归档目录“") + QDir(folderPath).dirName()
           + QStringLiteral("”。");
}

QString archiveFolderOpenFailedMessage(const QString &description)
{
    return QStringLiteral("无法打开当前归档目录：") + description;
}
