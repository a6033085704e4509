/*
 * Carries out the presses of the detail's buttons against the store. `perform()` dispatches to a
 * handler, which works on the task shown at that moment, may ask for a folder through
 * `askForFolder()`, and then either hands the operation to the store or starts a coroutine in
 * `m_tasks`. Those coroutines report their outcome through `report()` to the view's message line.
 * The view, the store or this object can go away while a panel is open or an operation runs, so
 * guarded pointers are checked again before they are used afterwards.
 */
#include "ui/inbox/DetailActions.h"

#include "model/ReviewTaskActionError.h"
#include "platform/core/ServiceError.h"
#include "store/DeliveryStore.h"
#include "ui/inbox/DeliveryDetailView.h"

#include <QFileInfo>

using namespace DetailActionBarRules;
using namespace DetailActionRules;

namespace {

QString lastPathComponent(const QString &path)
{
    return QFileInfo(QFileInfo(path).absoluteFilePath()).fileName();
}

} // namespace

DetailActions::DetailActions(DeliveryDetailView &view, FolderChooser chooseFolder, QObject *parent)
    : QObject(parent)
    , m_view(&view)
    , m_store(&view.store())
    , m_chooseFolder(std::move(chooseFolder))
{
}

// Reads everything in one go, so the rules judge a single consistent picture. The active task IDs
// are reduced to whether one exists, which is what makes the busy rule span the whole store, while
// the three operation states belong to this task.
Input DetailActions::inputFor(const DeliveryStore &store, const DeliveryTask &task,
                              const std::optional<QString> &archiveActionMessage)
{
    return {
        .task = task,
        .archiveActionMessage = archiveActionMessage,
        .isArchiveActive = store.activeArchiveTaskID().has_value(),
        .isDownloadActive = store.activeDownloadTaskID().has_value(),
        .isProcessing = store.isProcessingDeliveries(),
        .isSyncing = store.syncState().kind == DeliverySyncState::Kind::syncing,
        .isCaseDirectoryChecking = store.caseDirectoryConnectionState().kind == ServiceConnectionState::Kind::checking,
        .caseDirectoryAccessEnabled = store.settings().caseDirectoryAccessEnabled,
        .downloadState = store.downloadState(task.id),
        .archiveState = store.archiveState(task.id),
        .rearchiveState = store.rearchiveState(task.id),
        .messageBodyState = store.messageBodyState(task.id).kind,
        .canDownload = store.canDownload(task),
        .canArchive = store.canArchive(task),
        .hasAuthorizedUniqueArchiveDirectory = store.hasAuthorizedUniqueArchiveDirectory(task),
        .caseCandidateCount = store.caseCandidates(task).size(),
        .isMessagePDFEligible = store.isMessagePDFEligible(task),
        .canRetryArchiveAudit = store.canRetryArchiveAudit(task),
        .canRearchive = store.canRearchive(task),
    };
}

Input DetailActions::input() const
{
    return inputFor(*m_store, m_view->task(), m_view->archiveActionMessage());
}

// The handlers dereference the view and the store without testing them, so this check has to come
// before the dispatch.
void DetailActions::perform(Action action)
{
    if (!m_view || !m_store)
        return;
    switch (action) {
    case Action::manualFinalIgnore:
        finalIgnore(true);
        return;
    case Action::finalIgnore:
        finalIgnore(false);
        return;
    case Action::choosePerCaseDirectory:
        choosePerCaseDirectory(false);
        return;
    case Action::makeArchivePDF:
        makeArchivePDF();
        return;
    case Action::retryArchiveAudit:
        retryArchiveAudit();
        return;
    case Action::chooseRearchiveDirectory:
        chooseRearchiveDirectory();
        return;
    case Action::showCaseCandidates:
        showCaseCandidates();
        return;
    case Action::archive:
        archiveAction();
        return;
    case Action::moveToManualReview:
        moveTaskToManualReview();
        return;
    case Action::download:
        download();
        return;
    }
}

// Asks whether the view lives and the store still holds the task, not whether the view currently
// displays it. `report()` therefore passes the task's ID along with the message.
bool DetailActions::isStillShown(const QUuid &taskID) const
{
    return m_view && m_store && m_store->task(taskID).has_value();
}

void DetailActions::report(const QUuid &taskID, std::optional<QString> message)
{
    if (m_view)
        m_view->setArchiveActionMessage(taskID, std::move(message));
}

// `manual` selects the success sentence and nothing else; both buttons run the same store
// operation. The old message is cleared first, so it does not stand beside the new run.
void DetailActions::finalIgnore(bool manual)
{
    if (isStoreBusy(input()))
        return;
    const QUuid taskID = m_view->task().id;
    report(taskID, std::nullopt);
    m_tasks.start(runFinalIgnore(taskID, manual ? manualFinalIgnoreSuccess() : finalIgnoreSuccess()));
}

// The arguments are taken by value because the coroutine outlives the call that starts it.
// `message` begins as the success sentence and is replaced if the store throws a `ServiceError`,
// so one report covers both endings.
QCoro::Task<> DetailActions::runFinalIgnore(QUuid taskID, QString success)
{
    const QPointer<DetailActions> self(this);
    const QPointer<DeliveryStore> store = m_store;
    QString message = success;
    try {
        QCoro::Task<DeliveryTask> ignoring = store->finalIgnore(taskID);
        co_await std::move(ignoring);
    } catch (const ServiceError &error) {
        message = error.message();
    }
    if (self && self->isStillShown(taskID))
        self->report(taskID, message);
}

// Gives the reason for a move the user asked for; `archiveAction()` passes the reason that
// `archiveStep()` worked out instead.
void DetailActions::moveTaskToManualReview()
{
    m_store->moveToManualReview(m_view->task().id, moveToManualReviewReason());
}

void DetailActions::download()
{
    m_store->own(m_store->download(m_view->task().id));
}

void DetailActions::retryArchiveAudit()
{
    m_store->own(m_store->retryArchiveAudit(m_view->task().id));
}

void DetailActions::showCaseCandidates()
{
    m_view->showCaseCandidates();
}

// The step is worked out afresh from current state rather than from what the button last
// displayed.
void DetailActions::archiveAction()
{
    const ArchiveStep step = archiveStep(input());
    switch (step.kind) {
    case ArchiveStep::Kind::moveToManualReview:
        m_store->moveToManualReview(m_view->task().id, step.manualReviewReason);
        return;
    case ArchiveStep::Kind::choosePerCaseDirectory:
        choosePerCaseDirectory(false);
        return;
    case ArchiveStep::Kind::chooseCaseRoot:
        chooseCaseRoot();
        return;
    case ArchiveStep::Kind::archive:
        m_store->own(m_store->archiveTask(m_view->task().id, false));
        return;
    }
}

// Shows the panel and runs `then` with the chosen folder. Without a folder nothing happens. `then`
// runs only while this object, the view, the store and the task all still exist, which is why the
// callbacks passed in use their guarded pointers unchecked.
void DetailActions::askForFolder(FolderPanel panel, const DeliveryTask &task, std::function<void(QString)> then)
{
    const QPointer<DetailActions> self(this);
    const QUuid taskID = task.id;
    const FolderPanelTexts texts = folderPanelTexts(panel, task.matchedCasePath.value_or(QString()));
    // Opens at the current choice: the case root, or the task's own folder for the per-task panels.
    const QString caseRoot = m_store ? m_store->caseRootURL().value_or(QString()) : QString();
    // A task matched to "/cases/A" opens there; one without a match opens at the case root, and
    // with neither the start folder is empty.
    const QString startFolder = panel == FolderPanel::caseRoot ? caseRoot : task.matchedCasePath.value_or(caseRoot);
    m_chooseFolder(m_view, {.title = texts.title, .prompt = texts.prompt, .message = texts.message, .startFolder = startFolder},
                   [self, taskID, then = std::move(then)](std::optional<QString> folder) {
                       if (folder && self && self->isStillShown(taskID))
                           then(*folder);
                   });
}

// Choosing the root does not go on to archive: the task is left as it is, and the archive button
// has to be pressed again.
void DetailActions::chooseCaseRoot()
{
    if (isStoreBusy(input()))
        return;
    const QPointer<DeliveryStore> store = m_store;
    askForFolder(FolderPanel::caseRoot, m_view->task(), [store](QString folder) {
        store->own(store->chooseCaseRoot(folder, true));
    });
}

// `forMessagePDF` records that the user came from the PDF button, so the run can continue with the
// PDF once the folder is accepted. The snapshot ties the later steps to the task shown at the
// press, even if the view has moved on by the time a folder is chosen.
void DetailActions::choosePerCaseDirectory(bool forMessagePDF)
{
    if (isStoreBusy(input()))
        return;
    const DeliveryTask snapshot = m_view->task();
    const QPointer<DetailActions> self(this);
    askForFolder(FolderPanel::perCaseDirectory, snapshot, [self, snapshot, forMessagePDF](QString folder) {
        self->report(snapshot.id, std::nullopt);
        self->m_tasks.start(self->runPerCaseDirectory(snapshot, folder, forMessagePDF));
    });
}

// Has four endings: a refused folder reports its error; a task that was not preliminarily ignored
// is archived at once; an ignored one either gets a sentence asking to check the text, or goes
// straight on to the PDF if that button started it.
QCoro::Task<> DetailActions::runPerCaseDirectory(DeliveryTask snapshot, QString folder, bool forMessagePDF)
{
    const QPointer<DetailActions> self(this);
    const QPointer<DeliveryStore> store = m_store;
    std::optional<QString> failure;
    try {
        QCoro::Task<DeliveryTask> selecting = store->selectArchiveTaskDirectory(folder, snapshot.id);
        co_await std::move(selecting);
    } catch (const ServiceError &error) {
        failure = error.message();
    }
    // Also vouches for `store` below, since it confirms that the store this object points to is
    // still there.
    if (!self || !self->isStillShown(snapshot.id))
        co_return;
    if (failure) {
        self->report(snapshot.id, failure);
        co_return;
    }
    if (!snapshot.isPreliminarilyIgnored()) {
        store->own(store->archiveTask(snapshot.id, false));
        co_return;
    }
    if (!forMessagePDF) {
        self->report(snapshot.id, perCaseDirectoryChosenForMessagePDF());
        co_return;
    }
    co_await self->runMessagePDF(snapshot.id, true);
}

// Without an authorised folder the work takes the detour through the folder panel, and
// `runPerCaseDirectory()` resumes it with `runMessagePDF()`.
void DetailActions::makeArchivePDF()
{
    const DeliveryTask task = m_view->task();
    report(task.id, std::nullopt);
    if (!m_store->hasAuthorizedUniqueArchiveDirectory(task)) {
        choosePerCaseDirectory(true);
        return;
    }
    m_tasks.start(runMessagePDF(task.id, false));
}

QCoro::Task<> DetailActions::runMessagePDF(QUuid taskID, bool afterFolderChoice)
{
    const QPointer<DetailActions> self(this);
    const QPointer<DeliveryStore> store = m_store;
    // Only a download state this run wrote is its outcome: an older failure is not.
    const CourtDownloadState before = store->downloadState(taskID);
    // Shared with the slot below, so the flag does not depend on the lifetime of the coroutine's
    // frame.
    auto touched = std::make_shared<bool>(false);
    // Connected before the run starts so that no change is missed. Comparing the two ends would
    // not do: a failed state that goes to working and back to an equal failure has `after ==
    // before`, yet `touched` is true and the new failure is reported.
    const QMetaObject::Connection watching =
        connect(store, &DeliveryStore::changed, this, [store, taskID, before, touched] {
            if (store && store->downloadState(taskID) != before)
                *touched = true;
        });
    co_await store->makeMessagePDFAndArchive(taskID);
    QObject::disconnect(watching);
    // The task's own presence is not required here: `messagePDFOutcome()` accepts an empty task
    // and can still report a failure.
    if (!self || !store || !self->m_view)
        co_return;
    const CourtDownloadState after = store->downloadState(taskID);
    const std::optional<DeliveryTask> task = store->task(taskID);
    const QString success = afterFolderChoice ? messagePDFAfterFolderSuccess(task) : messagePDFSuccess();
    if (const std::optional<QString> outcome = messagePDFOutcome(task, after, *touched || after != before, success))
        self->report(taskID, outcome);
}

// Archives nothing itself. The chosen folder goes to the view, which is asked to get a
// confirmation first.
void DetailActions::chooseRearchiveDirectory()
{
    const DeliveryTask task = m_view->task();
    if (!m_store->canRearchive(task))
        return;
    const QPointer<DeliveryDetailView> view = m_view;
    askForFolder(FolderPanel::rearchiveDirectory, task, [view](QString folder) {
        view->requestRearchiveConfirmation(folder);
    });
}

// Needs a recorded folder, because the panel names it and opens there.
void DetailActions::reauthorizeArchiveDirectory(const DeliveryTask &task)
{
    if (!task.matchedCasePath)
        return;
    const QPointer<DetailActions> self(this);
    const QUuid taskID = task.id;
    askForFolder(FolderPanel::reauthorization, task, [self, taskID](QString folder) {
        self->m_tasks.start(self->runReauthorization(taskID, folder));
    });
}

// The success sentence names the folder the store returned, not the one picked in the panel; a
// `ServiceError` supplies its own text instead.
QCoro::Task<> DetailActions::runReauthorization(QUuid taskID, QString folder)
{
    const QPointer<DetailActions> self(this);
    const QPointer<DeliveryStore> store = m_store;
    QString message;
    try {
        QCoro::Task<QString> reauthorizing = store->reauthorizeArchiveDirectory(folder, taskID);
        const QString opened = co_await std::move(reauthorizing);
        message = reauthorizationSuccess(lastPathComponent(opened));
    } catch (const ServiceError &error) {
        message = error.message();
    }
    if (self && self->isStillShown(taskID))
        self->report(taskID, message);
}
