/*
 * Fills the registry, during static initialisation, with the inbox shots: the list pages with and
 * without tasks, details of tasks in chosen states, and one detail whose text is still awaited.
 * Only names and factories are stored then; a factory runs later, when its shot is rendered, and
 * gets a store and metrics from the renderer. Scopes and predicates are captured by value for that
 * reason. Where a shot needs a store of its own, the factory creates it and makes it a child of
 * the returned view.
 */
#include "ScreenshotRegistry.h"

#include "intake/SQLiteMessagesDataSource.h"
#include "platform/core/FileLane.h"
#include "store/DeliveryStore.h"
#include "store/StoreTestSupport.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/inbox/InboxView.h"

namespace {

// One row yields two entries: "inbox-all" also registers "inbox-all-empty", so the five rows make
// ten. The name goes through fromLatin1 and ends up in the PNG file name, so keep it to plain
// ASCII.
struct PageShot {
    const char *name;
    InboxScope scope;
};

const PageShot pageShots[] = {
    {"inbox-all", InboxScope::all},
    {"inbox-downloaded", InboxScope::downloaded},
    {"inbox-archived", InboxScope::archived},
    {"inbox-initiallyIgnored", InboxScope::initiallyIgnored},
    {"inbox-finallyIgnored", InboxScope::finallyIgnored},
};

// Each page full, from the fixture store, and empty, from a store without tasks.
const bool pagesRegistered = [] {
    for (const PageShot &shot : pageShots) {
        // Copied out of the row because the factories run long after this loop has ended.
        const InboxScope scope = shot.scope;
        ScreenshotRegistry::add({QString::fromLatin1(shot.name), ScreenshotFrame::detailArea,
                                 [scope](DeliveryStore &store, LayoutMetricsSource &metrics) -> QWidget * {
                                     return new InboxView(store, metrics, scope);
                                 }});
        ScreenshotRegistry::add({QString::fromLatin1(shot.name) + QStringLiteral("-empty"), ScreenshotFrame::detailArea,
                                 [scope](DeliveryStore &, LayoutMetricsSource &metrics) -> QWidget * {
                                     // The view takes the store by reference, so the store has to
                                     // exist first and can only be given its parent afterwards. As
                                     // a child it is deleted by the base class destructor, after
                                     // InboxView's own destructor has run.
                                     auto *empty = new DeliveryStore({}, {}, {}, false);
                                     auto *view = new InboxView(*empty, metrics, scope);
                                     empty->setParent(view);
                                     return view;
                                 }});
    }
    return true;
}();

// The page whose list shows the task, so the detail beside it is that task's.
InboxScope scopeShowing(const DeliveryTask &task)
{
    // A task that neither test claims falls through to the "all" page, whatever its status.
    if (task.isPreliminarilyIgnored())
        return InboxScope::initiallyIgnored;
    if (task.isFinallyIgnored())
        return InboxScope::finallyIgnored;
    return InboxScope::all;
}

using TaskTest = bool (*)(const DeliveryStore &, const DeliveryTask &);

// The test is a plain function pointer, so the lambdas in the table cannot capture anything. They
// get the store as an argument because download and archive states are looked up there by task id.
struct DetailShot {
    const char *name;
    TaskTest isShown;
};

// A failure counts whether it is recorded on the task or only in the store's archive state. The
// "downloaded" and "archiveFailed" rows use this test with opposite signs, so a downloaded task
// fits exactly one of them.
bool failedArchive(const DeliveryStore &store, const DeliveryTask &task)
{
    return task.archiveFailureCategory.has_value()
           || store.archiveState(task.id).kind == CaseArchiveState::Kind::failed;
}

// The fixture's tasks, told apart by what each shot is about.
const DetailShot detailShots[] = {
    {"inbox-detail-pendingReview",
     [](const DeliveryStore &, const DeliveryTask &task) {
         return task.status == DeliveryTaskStatus::pendingReview && task.source != DeliveryTaskSource::pastedText;
     }},
    {"inbox-detail-pendingReviewPasted",
     [](const DeliveryStore &, const DeliveryTask &task) {
         return task.status == DeliveryTaskStatus::pendingReview && task.source == DeliveryTaskSource::pastedText;
     }},
    {"inbox-detail-readyToDownload",
     [](const DeliveryStore &store, const DeliveryTask &task) {
         // A failed download leaves the task's status at readyToDownload, so the status alone
         // cannot separate this row from the next; the store's download state does.
         return task.status == DeliveryTaskStatus::readyToDownload
                && store.downloadState(task.id).kind != CourtDownloadState::Kind::failed;
     }},
    {"inbox-detail-downloadFailed",
     [](const DeliveryStore &store, const DeliveryTask &task) {
         return task.status == DeliveryTaskStatus::readyToDownload
                && store.downloadState(task.id).kind == CourtDownloadState::Kind::failed;
     }},
    {"inbox-detail-downloaded",
     [](const DeliveryStore &store, const DeliveryTask &task) {
         return task.status == DeliveryTaskStatus::downloaded && !failedArchive(store, task);
     }},
    {"inbox-detail-archiveFailed",
     [](const DeliveryStore &store, const DeliveryTask &task) {
         return task.status == DeliveryTaskStatus::downloaded && failedArchive(store, task);
     }},
    {"inbox-detail-completed",
     [](const DeliveryStore &, const DeliveryTask &task) {
         return task.status == DeliveryTaskStatus::completed && !task.summons;
     }},
    {"inbox-detail-completedWithHearing",
     [](const DeliveryStore &, const DeliveryTask &task) {
         return task.status == DeliveryTaskStatus::completed && task.summons.has_value();
     }},
    {"inbox-detail-preliminarilyIgnored",
     [](const DeliveryStore &, const DeliveryTask &task) { return task.isPreliminarilyIgnored(); }},
    {"inbox-detail-finallyIgnored",
     [](const DeliveryStore &, const DeliveryTask &task) { return task.isFinallyIgnored(); }},
};

const bool detailsRegistered = [] {
    for (const DetailShot &shot : detailShots) {
        const TaskTest isShown = shot.isShown;
        ScreenshotRegistry::add({QString::fromLatin1(shot.name), ScreenshotFrame::detailArea,
                                 [isShown](DeliveryStore &store, LayoutMetricsSource &metrics) -> QWidget * {
                                     // If no task fits, this scope stays and the shot is still
                                     // taken, with no selection made here.
                                     InboxScope scope = InboxScope::all;
                                     for (const DeliveryTask &task : store.tasks()) {
                                         if (isShown(store, task)) {
                                             // The selection is kept in the store, so it is set
                                             // before the view is built. Leaving the loop at the
                                             // first match keeps a later task from replacing it.
                                             store.setSelectedTaskID(task.id);
                                             scope = scopeShowing(task);
                                             break;
                                         }
                                     }
                                     return new InboxView(store, metrics, scope);
                                 }});
    }
    return true;
}();

// A detail opened while a read of the Messages file that a stop let go has not returned: its text waits for
// that read, and says the file has not answered.
const bool waitingBodyRegistered = [] {
    ScreenshotRegistry::add(
        {QStringLiteral("inbox-detail-messagesNotAnswering"), ScreenshotFrame::detailArea,
         [](DeliveryStore &store, LayoutMetricsSource &metrics) -> QWidget * {
             // A copy, so the changes below leave the fixture's task alone. The first task is only
             // a fallback, and the list must not be empty; without a break, the last
             // readyToDownload task wins, so with ready tasks at positions 2 and 4 it is the one
             // at 4.
             DeliveryTask task = store.tasks().constFirst();
             for (const DeliveryTask &candidate : store.tasks()) {
                 if (candidate.status == DeliveryTaskStatus::readyToDownload)
                     task = candidate;
             }
             // Both stored texts are cleared, or the detail could show one of them without needing
             // the Messages file.
             task.messageBody.reset();
             task.sourceMessageBody.reset();
             // The same path serves the data source and the lane, so the held read and the store's
             // own reads concern one file.
             const QString messagesFile = store.messagesDatabasePath();
             DeliveryStoreServices services;
             services.messagesDataSource = std::make_shared<SQLiteMessagesDataSource>(QUrl::fromLocalFile(messagesFile));
             // The other read, held for as long as the shot is shown.
             const FileLane::Held otherRead = FileLane::tryTake(messagesFile);
             auto *waiting = new DeliveryStore({task}, {}, std::move(services), false);
             // Set before the task is selected and the view is built, so that both meet a store
             // whose earlier read is already outstanding.
             DeliveryStoreTestAccess::setLetGoMessagesRead(*waiting, otherRead);
             waiting->setSelectedTaskID(task.id);
             auto *view = new InboxView(*waiting, metrics, InboxScope::all);
             waiting->setParent(view);
             // The empty slot exists for its capture: the local handle ends with this function,
             // while the copy in the connection lives until the view is destroyed.
             QObject::connect(view, &QObject::destroyed, [otherRead] {});
             return view;
         }});
    return true;
}();

} // namespace
