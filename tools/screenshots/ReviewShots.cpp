/*
 * Registers the shots of the review queue, the party match sheet and the detail's action bar. Some
 * entries are added by static ScreenshotRegistration objects, the action bar ones by a static
 * initialiser that calls the registry. The factories bring the store into the wanted state first,
 * by indexing candidates or choosing a case root, and then build the widget on it. The action bar
 * shots share one builder and differ in the predicate that picks the task.
 */
#include "ScreenshotRegistry.h"

#include "store/DeliveryStore.h"
#include "store/StoreTestSupport.h"
#include "ui/common/UiStoreFixture.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/inbox/DeliveryDetailView.h"
#include "ui/inbox/DetailActionBar.h"
#include "ui/review/PartyMatchSheet.h"
#include "ui/review/ReviewQueueView.h"

#include <QCoroTask>
#include <QDir>
#include <QVBoxLayout>

namespace {

// With withoutParties set, tasks that have partyNames are passed over; otherwise the first pending
// task is taken. The result is a null QUuid when nothing fits.
QUuid firstPendingReview(const DeliveryStore &store, bool withoutParties)
{
    for (const DeliveryTask &task : store.pendingReviewTasks()) {
        if (!withoutParties || !task.partyNames)
            return task.id;
    }
    return {};
}

// Two folders of the same case number, one of them remembered, so the sheet lists both candidates.
void indexTwoCandidates(DeliveryStore &store, const DeliveryTask &task)
{
    // A task without a case number gives an empty string here, and both candidates are still
    // indexed under it.
    const QString number = task.caseNumber.value_or(QString());
    // This candidate has what the other leaves at its defaults: the user's confirmation and a
    // piece of evidence that ties the number to document text.
    const CaseCandidate remembered {
        .id = QUuid::createUuid(),
        .folderName = number + QStringLiteral(" 张三诉北京某某科技有限公司"),
        .path = QStringLiteral("/home/user/案件/民事/") + number + QStringLiteral(" 张三诉北京某某科技有限公司"),
        .caseNumbers = {number},
        .caseNumberEvidence = {{.caseNumber = number, .source = CaseNumberEvidenceSource::documentText}},
        .partyNames = {QStringLiteral("张三"), QStringLiteral("北京某某科技有限公司")},
        .isUserConfirmed = true,
    };
    // Shares its first number with the task and adds two more, so the sheet also gets a folder
    // that holds several case numbers.
    const CaseCandidate other {
        .id = QUuid::createUuid(),
        .folderName = number + QStringLiteral(" 王五"),
        .path = QStringLiteral("/home/user/案件/执行/") + number + QStringLiteral(" 王五"),
        .caseNumbers = {number, QStringLiteral("（2023）京0105民初88号"), QStringLiteral("（2022）京0105民初7号")},
        .partyNames = {QStringLiteral("王五")},
    };
    // The index is written straight into the store, so neither folder has to exist on disk. Both
    // paths lie below the root passed here.
    DeliveryStoreTestAccess::setCaseIndex(store, {remembered, other}, QStringLiteral("/home/user/案件"));
}

const ScreenshotRegistration reviewQueueShot(
    QStringLiteral("review-queue"), ScreenshotFrame::detailArea,
    [](DeliveryStore &store, LayoutMetricsSource &metrics) -> QWidget * {
        // The callback is left empty because a still picture never leads to another section.
        return new ReviewQueueView(store, metrics, [](AppSection) {});
    });

const ScreenshotRegistration reviewQueueEmptyShot(
    QStringLiteral("review-queue-empty"), ScreenshotFrame::detailArea,
    [](DeliveryStore &, LayoutMetricsSource &metrics) -> QWidget * {
        // The plain page owns the empty store and the queue view, so the renderer has a single
        // widget to delete. The store is created first because the view refers to it.
        auto *page = new QWidget;
        auto *empty = new DeliveryStore({}, AppSafetySettings {}, DeliveryStoreServices {}, false, page);
        auto *column = new QVBoxLayout(page);
        // Without this the layout's default margins would inset the queue, unlike in the shot that
        // has no wrapper.
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new ReviewQueueView(*empty, metrics, [](AppSection) {}, page));
        return page;
    });

const ScreenshotRegistration reviewQueueSearchEmptyShot(
    QStringLiteral("review-queue-search-empty"), ScreenshotFrame::detailArea,
    [](DeliveryStore &store, LayoutMetricsSource &metrics) -> QWidget * {
        auto *view = new ReviewQueueView(store, metrics, [](AppSection) {});
        // The shot relies on the fixture having no pending task that matches this text.
        view->setSearchText(QStringLiteral("上海"));
        return view;
    });

const ScreenshotRegistration partyMatchSheetShot(
    QStringLiteral("party-match-sheet"), ScreenshotFrame::fixed,
    [](DeliveryStore &store, LayoutMetricsSource &) -> QWidget * {
        // Asks for a task without party names, so the fixture must hold one: the id is looked up
        // and dereferenced on the next line. The candidates are indexed before the sheet is built,
        // so it can find them from the start.
        const QUuid taskID = firstPendingReview(store, true);
        indexTwoCandidates(store, *store.task(taskID));
        auto *sheet = new PartyMatchSheet(store, taskID, [](const DeliveryTask &) {});
        // The renderer owns the widget through a unique_ptr. If closing deleted the sheet too, it
        // would be destroyed twice.
        sheet->setAttribute(Qt::WA_DeleteOnClose, false);
        return sheet;
    });

const ScreenshotRegistration partyMatchSheetEmptyShot(
    QStringLiteral("party-match-sheet-no-candidates"), ScreenshotFrame::fixed,
    [](DeliveryStore &store, LayoutMetricsSource &) -> QWidget * {
        // Any pending task will do here, and no candidates are indexed for it.
        auto *sheet = new PartyMatchSheet(store, firstPendingReview(store, false), [](const DeliveryTask &) {});
        sheet->setAttribute(Qt::WA_DeleteOnClose, false);
        return sheet;
    });

// The delivery detail of the first fixture task that fits, its action bar at the bottom: one shot per
// button group.
QWidget *detailWithActionBar(DeliveryStore &store, LayoutMetricsSource &metrics,
                             const std::function<bool(const DeliveryTask &)> &fits)
{
    auto *view = new DeliveryDetailView(store, metrics, InboxScope::all);
    // The bar is installed before a task is shown, so it is already in place when showTask runs.
    // If no task fits, the view is returned without one.
    DetailActionBar::install(*view);
    for (const DeliveryTask &task : store.tasks()) {
        if (fits(task)) {
            view->showTask(task);
            break;
        }
    }
    return view;
}

// The predicate is copied into the factory, which calls it afresh on each render's store.
void registerActionBarShot(const char *name, std::function<bool(const DeliveryTask &)> fits)
{
    ScreenshotRegistry::add({QString::fromLatin1(name), ScreenshotFrame::detailArea,
                             [fits](DeliveryStore &store, LayoutMetricsSource &metrics) {
                                 return detailWithActionBar(store, metrics, fits);
                             }});
}

const bool actionBarShots = [] {
    registerActionBarShot("detail-actions-not-downloaded", [](const DeliveryTask &task) {
        return task.status == DeliveryTaskStatus::readyToDownload;
    });
    registerActionBarShot("detail-actions-downloaded", [](const DeliveryTask &task) {
        return task.status == DeliveryTaskStatus::downloaded;
    });
    // The longest main button: a case root is chosen but holds no folder of the case.
    ScreenshotRegistry::add({QStringLiteral("detail-actions-no-case-folder"), ScreenshotFrame::detailArea,
                             [](DeliveryStore &store, LayoutMetricsSource &metrics) {
                                 // QDir::home() follows the HOME that main sets, so the folder is
                                 // made in the temporary home. The factory runs once for each of
                                 // the eight renders of this entry; mkpath also succeeds when the
                                 // folder is already there.
                                 const QString root = QDir::home().filePath(QStringLiteral("空的案件根目录"));
                                 QDir().mkpath(root);
                                 // chooseCaseRoot is a coroutine. Waiting for it here means the
                                 // root has been dealt with before the detail and its buttons are
                                 // built.
                                 QCoro::waitFor(store.chooseCaseRoot(root, false));
                                 return detailWithActionBar(store, metrics, [](const DeliveryTask &task) {
                                     return task.status == DeliveryTaskStatus::downloaded;
                                 });
                             }});
    // The "archived" shot goes by the completed status; a downloaded task does not fit it.
    registerActionBarShot("detail-actions-archived", [](const DeliveryTask &task) {
        return task.status == DeliveryTaskStatus::completed;
    });
    registerActionBarShot("detail-actions-preliminarily-ignored",
                          [](const DeliveryTask &task) { return task.isPreliminarilyIgnored(); });
    registerActionBarShot("detail-actions-finally-ignored",
                          [](const DeliveryTask &task) { return task.isFinallyIgnored(); });
    return true;
}();

} // namespace
