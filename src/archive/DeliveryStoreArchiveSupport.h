#pragma once

#include "store/DeliveryStore.h"

#include "model/CaseArchiveFailureCategory.h"
#include "model/CaseArchiveRunResult.h"

#include <QDateTime>
#include <QString>

#include <exception>
#include <memory>

class ArchiveDirectoryAccessServicing;

// Pieces the store's archive workflows share: none of them is part of the store's public face.
namespace DeliveryStoreArchiveSupport {

// A failed archive step as the user sees it, with the category that decides whether it may be retried.
struct ArchiveFailure {
    QString message {};
    CaseArchiveFailureCategory category = CaseArchiveFailureCategory::unknown;

    bool operator==(const ArchiveFailure &) const = default;
};

ArchiveFailure failureOf(const std::exception &error);
bool isRetryable(CaseArchiveFailureCategory category);

// The tail of a note while the archive's audit events still wait to be written.
QString pendingAuditNoteSuffix();
// The sentence naming the temporary files an earlier, interrupted run left and this run removed; empty
// when there were none.
QString removedLeftoversSentence(const CaseArchiveRunResult &result);

// The current time cut down to a whole second, as records and archive stamps keep it.
QDateTime wholeSecondNow();

// The audit kind of one filed document: by its action, else by the run's name lists.
AuditEventKind documentEventKind(const DeliveryDocument &filed, const CaseArchiveRunResult &result);

// What every completed archive run records on its task besides its documents and folder: no review
// reason or failure left, and the run's audit events waiting to be written under its note.
void markArchiveRunCompleted(DeliveryTask &task, const QList<AuditEvent> &pending, const QString &note);

// The store's folder access service, or the live one when the store was built without it.
ArchiveDirectoryAccessServicing &folderAccess(const std::shared_ptr<ArchiveDirectoryAccessServicing> &service);
// The same, held for work on a pool thread that may outlast the store.
std::shared_ptr<ArchiveDirectoryAccessServicing> sharedFolderAccess(
    const std::shared_ptr<ArchiveDirectoryAccessServicing> &service);

} // namespace DeliveryStoreArchiveSupport
