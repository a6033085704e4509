#pragma once

#include "store/DeliveryStore.h"

#include <QString>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>

// A store on the real services, in a private folder under the process's temporary HOME, holding a task
// in every status and in each state the screens draw differently. Screen tests and the screenshots
// program build one (a QApplication must exist) and read the ids below; the store is theirs to change.
class UiStoreFixture
{
public:
    // The tasks it holds, newest first in the store's list.
    struct Tasks {
        QUuid pendingReviewNoMatch {};     // pending review: no case folder matched, with its reason
        QUuid pendingReviewParties {};     // pending review: party names missing, with its reason
        QUuid pendingReviewPasted {};      // pending review: a pasted message
        QUuid readyToDownload {};          // ready, matched to a case folder
        QUuid downloadFailed {};           // ready; its download failed and may be retried
        QUuid downloaded {};               // downloaded: two staged PDFs, matched
        QUuid archiveFailed {};            // downloaded; its archive failed and is recorded
        QUuid completed {};                // completed: filed copies and archive records
        QUuid completedWithHearing {};     // completed with a summons and its hearing written to the calendar
        QUuid preliminarilyIgnored {};     // ignored at intake (no link, no document title)
        QUuid finallyIgnored {};           // ignored for good
    };

    // The case numbers of the tasks and their folders: the usual "（2024）京0105民初101号", or the longest
    // a court writes, for checks that every number shows whole.
    enum class CaseNumbers { usual, longest };

    explicit UiStoreFixture(CaseNumbers caseNumbers = CaseNumbers::usual);
    ~UiStoreFixture();

    DeliveryStore &store() const { return *m_store; }
    const Tasks &tasks() const { return m_tasks; }
    // The fixture's folder, its case root (with one folder per matched case) and the store's data folder.
    QString folder() const { return m_folder.path(); }
    QString caseRoot() const;
    QString dataFolder() const;

private:
    QTemporaryDir m_folder;
    Tasks m_tasks;
    std::unique_ptr<DeliveryStore> m_store;
};
