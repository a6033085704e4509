#pragma once

#include "model/CaseArchiveDirectoryRecord.h"
#include "model/DeliveryTask.h"

#include <QList>
#include <QString>

#include <optional>

// The case-match section: where the task's documents go or went. Pure.

struct CaseMatchSectionFrame {
    QString title {};
    QString symbol {};

    bool operator==(const CaseMatchSectionFrame &) const = default;
};
CaseMatchSectionFrame caseMatchSectionFrame(const std::optional<CaseMatchBasis> &basis);

// No label without a basis.
std::optional<QString> caseMatchBasisLabel(const std::optional<CaseMatchBasis> &basis);

// A completed task's records of folders other than the current one, in stored order. Folders are
// compared as folders, so "/a/b/" and a link to "/a/b" are the current folder too.
QList<CaseArchiveDirectoryRecord> earlierArchiveFolders(const DeliveryTask &task);
// "曾用归档目录（N）".
QString earlierArchiveFoldersLabel(qsizetype count);
// "N 份文书 · 原文件未自动删除".
QString earlierArchiveFolderDetail(const CaseArchiveDirectoryRecord &record);

// The reason shown when no folder is matched.
QString unmatchedReason(const DeliveryTask &task);
QString caseMatchNote(const std::optional<CaseMatchBasis> &basis);
// The open button is offered for an archived task with a recorded folder.
bool showsOpenArchiveFolderButton(const DeliveryTask &task);

// After the current folder opened in the file manager.
QString archiveFolderOpenedMessage(const QString &folderPath);
// Any error that is not the folder service's own.
QString archiveFolderOpenFailedMessage(const QString &description);
