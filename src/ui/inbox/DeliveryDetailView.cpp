/*
 * Shows one task and runs the actions started from its detail. Store and metrics signals are
 * gathered into one queued refresh(), which takes the store's copy of the task and calls
 * present(); that redraws the header, then the sections, then emits presented() for the action
 * bar. Actions report through setArchiveActionMessage(), tagged with the id of their task, so late
 * results cannot land under another one. Work handed to the store with own() is not bound to the
 * view, while the coroutines in m_tasks reach back into it and check a QPointer after each
 * co_await.
 */
#include "ui/inbox/DeliveryDetailView.h"

#include "archive/ArchiveDirectoryAccessError.h"
#include "platform/calendar/CalendarAccountName.h"
#include "platform/core/ServiceError.h"
#include "platform/core/TextRules.h"
#include "platform/workspace/CalendarApplicationOpener.h"
#include "platform/workspace/WorkspaceOpener.h"
#include "documents/CourtLinkPolicy.h"
#include "store/DeliveryStore.h"
#include "ui/design/AppPalette.h"
#include "ui/design/CardFill.h"
#include "ui/design/DestructiveAlert.h"
#include "ui/design/Divider.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/SurfaceCard.h"
#include "ui/inbox/CaseMatchSectionContent.h"
#include "ui/inbox/DeliveryDetailContent.h"
#include "ui/inbox/DeliveryDetailHeader.h"
#include "ui/inbox/DeliveryDetailSections.h"
#include "ui/inbox/DetailWidgets.h"
#include "ui/inbox/DownloadStatusContent.h"
#include "ui/inbox/MessageSectionContent.h"
#include "ui/inbox/SummonsSectionContent.h"
#include "ui/services/SystemSettingsNavigator.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

DeliveryDetailView::DeliveryDetailView(DeliveryStore &store, LayoutMetricsSource &layout, InboxScope scope,
                                       QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_layout(layout)
    , m_scope(scope)
{
    setObjectName(QStringLiteral("deliveryDetailView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new SurfaceCard(layout, 0, SurfaceCard::Height::fill, this);
    outer->addWidget(card);
    fillCardHeight(card);
    QVBoxLayout *column = card->contentLayout();
    column->setSpacing(0);

    m_header = new DeliveryDetailHeader(layout, card);
    column->addWidget(m_header);
    column->addWidget(new Divider(Qt::Horizontal, 1.0, card));

    m_scrollArea = new QScrollArea(card);
    m_scrollArea->setObjectName(QStringLiteral("detailScrollArea"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Passing *this from the constructor works because the sections only keep the reference here;
    // they first read the task in present(), which waits until a task has been shown.
    m_sections = new DeliveryDetailSections(*this);
    m_scrollArea->setWidget(m_sections);
    // The sections stand on the card's own surface.
    m_scrollArea->viewport()->setAutoFillBackground(false);
    m_sections->setAutoFillBackground(false);
    column->addWidget(m_scrollArea, 1);
    column->addWidget(new Divider(Qt::Horizontal, 1.0, card));

    m_actionBarRow = new QWidget(card);
    m_actionBarRow->setObjectName(QStringLiteral("detailActionBarRow"));
    m_actionBarLayout = new QHBoxLayout(m_actionBarRow);
    column->addWidget(m_actionBarRow);

    followStyle(m_actionBarRow, layout, [this] {
        const ResponsiveLayoutMetrics &metrics = m_layout.metrics();
        m_actionBarLayout->setSpacing(metrics.s(10));
        m_actionBarLayout->setContentsMargins(metrics.s(16), metrics.s(13), metrics.s(16), metrics.s(13));
    });
    connect(&m_layout, &LayoutMetricsSource::metricsChanged, this, &DeliveryDetailView::scheduleRefresh);
    connect(&m_store, &DeliveryStore::changed, this, &DeliveryDetailView::scheduleRefresh);
}

DeliveryDetailView::~DeliveryDetailView() = default;

void DeliveryDetailView::showTask(const DeliveryTask &task)
{
    // Must be worked out before m_task is overwritten. Until a first task arrives m_task is only a
    // default value, so m_hasTask decides, not the id.
    const bool isNewTask = !m_hasTask || task.id != m_task.id;
    // Comes before the new task is stored, so the dialogs of the old task are closed while m_task
    // still names it. The first task has nothing to reset.
    if (isNewTask && m_hasTask)
        resetTransientState();
    m_task = task;
    m_hasTask = true;
    // Another copy of the task already shown only redraws; its body is not asked for again.
    if (isNewTask)
        loadMessageBody();
    present();
}

void DeliveryDetailView::setArchiveActionMessage(const QUuid &taskID, std::optional<QString> message)
{
    // An outcome that arrives after the selection moved belongs to a task no longer shown.
    if (!m_hasTask || taskID != m_task.id)
        return;
    // An unchanged line causes no redraw and no presented(), so repeated reports cost nothing.
    if (m_archiveActionMessage == message)
        return;
    m_archiveActionMessage = std::move(message);
    present();
}

void DeliveryDetailView::setActionBar(QWidget *bar)
{
    // The view owns the bar, so replacing it destroys the previous one; deleting null on the first
    // call does nothing.
    delete m_actionBar;
    m_actionBar = bar;
    // A null bar leaves the row empty.
    if (bar) {
        bar->setParent(m_actionBarRow);
        m_actionBarLayout->addWidget(bar, 1);
    }
    present();
}

void DeliveryDetailView::setPartyMatchSheetFactory(PartyMatchSheetFactory factory)
{
    m_partyMatchSheetFactory = std::move(factory);
}

void DeliveryDetailView::setReauthorizationPrompt(ReauthorizationPrompt prompt)
{
    m_reauthorizationPrompt = std::move(prompt);
}

void DeliveryDetailView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The body is asked for again whenever the view appears, with the same request showTask()
    // makes. Without a task there would be no id to ask for.
    if (m_hasTask)
        loadMessageBody();
}

void DeliveryDetailView::scheduleRefresh()
{
    // A burst of signals leads to one redraw: if the store signals three times before control
    // returns to the event loop, the first queues refresh() and the other two end here.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QMetaObject::invokeMethod(this, &DeliveryDetailView::refresh, Qt::QueuedConnection);
}

void DeliveryDetailView::refresh()
{
    // Cleared before the redraw, so that a change signalled while presenting queues another
    // refresh and is not lost.
    m_refreshPending = false;
    if (!m_hasTask)
        return;
    // The store's current copy; a task that left the store keeps its last copy until the page moves on.
    if (std::optional<DeliveryTask> current = m_store.task(m_task.id))
        m_task = std::move(*current);
    present();
}

void DeliveryDetailView::present()
{
    if (!m_hasTask)
        return;
    // The order matters to listeners: presented() comes last, when header and sections already
    // show the state that the action bar is about to read.
    m_header->present(m_task, m_store.downloadState(m_task.id));
    m_sections->present();
    emit presented();
}

void DeliveryDetailView::resetTransientState()
{
    // Clears the members directly and not through setArchiveActionMessage(), which would redraw
    // the old task; showTask() presents once, after the new task is in place.
    m_archiveActionMessage.reset();
    m_pendingRearchiveDirectory.reset();
    m_showsOriginalDeliveryURL = false;
    // Both dialogs delete themselves on close, and the QPointers turn null when that happens.
    if (m_rearchiveConfirmation)
        m_rearchiveConfirmation->close();
    if (m_partyMatchSheet)
        m_partyMatchSheet->close();
}

void DeliveryDetailView::loadMessageBody()
{
    // Never cancelled: a cancelled load would leave the body's state loading for good.
    m_store.own(m_store.loadMessageBody(m_task.id, false));
}

void DeliveryDetailView::reloadMessageBody()
{
    m_store.own(m_store.loadMessageBody(m_task.id, true));
}

void DeliveryDetailView::requestRearchiveConfirmation(const QString &folderPath)
{
    // Set before the dialog is prepared, since the text below is made from it. A second request
    // while the dialog is still there replaces the folder and the text in the same dialog, so what
    // is confirmed is the folder last named.
    m_pendingRearchiveDirectory = folderPath;
    if (!m_rearchiveConfirmation) {
        auto *box = new DestructiveAlert(QStringLiteral("确认重新归档？"), QString(), QStringLiteral("重新归档"), this);
        box->setObjectName(QStringLiteral("rearchiveConfirmation"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->cancelButton()->setObjectName(QStringLiteral("rearchiveCancel"));
        box->actionButton()->setObjectName(QStringLiteral("rearchiveConfirm"));
        connect(box, &DestructiveAlert::confirmed, this, &DeliveryDetailView::confirmRearchive);
        connect(box, &DestructiveAlert::cancelled, this, [this] { m_pendingRearchiveDirectory.reset(); });
        m_rearchiveConfirmation = box;
    }
    m_rearchiveConfirmation->setInformativeText(rearchiveConfirmationMessage(m_task, m_pendingRearchiveDirectory));
    m_rearchiveConfirmation->open();
}

void DeliveryDetailView::confirmRearchive()
{
    // Nothing runs without a pending folder, for instance after a change of task has cleared it.
    if (!m_pendingRearchiveDirectory)
        return;
    // Copied out before the reset, so that the folder is used once and a repeated confirmation
    // finds none.
    const QString folder = *m_pendingRearchiveDirectory;
    m_pendingRearchiveDirectory.reset();
    // Takes away the outcome of an earlier action, so that it is not read as the result of this
    // one.
    setArchiveActionMessage(m_task.id, std::nullopt);
    m_tasks.start(runRearchive(m_task.id, folder));
}

QCoro::Task<> DeliveryDetailView::runRearchive(QUuid taskID, QString folderPath)
{
    // The task id and the folder are parameters by value and the store pointer is a local, so all
    // three live in the coroutine and need no access to the view after the co_await.
    const QPointer<DeliveryDetailView> self(this);
    DeliveryStore *store = &m_store;
    co_await store->rearchiveTask(taskID, folderPath);
    if (!self)
        co_return;
    // The result is read from the store's state for this task, not returned by the await. Without
    // a message the outcome line stays as it is.
    if (std::optional<QString> message = rearchiveOutcomeMessage(store->rearchiveState(taskID), folderPath))
        self->setArchiveActionMessage(taskID, std::move(message));
}

void DeliveryDetailView::showCaseCandidates()
{
    // Needs a factory, and lets one sheet exist at a time; a second call while it is open does
    // nothing.
    if (!m_partyMatchSheetFactory || m_partyMatchSheet)
        return;
    const QPointer<DeliveryDetailView> self(this);
    QDialog *sheet = m_partyMatchSheetFactory(
        m_task.id,
        [self](const DeliveryTask &resolved) {
            if (self)
                self->partyMatchResolved(resolved);
        },
        this);
    // The factory may decline by returning null; m_partyMatchSheet then stays empty and a later
    // call can try again.
    if (!sheet)
        return;
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_partyMatchSheet = sheet;
    sheet->open();
}

void DeliveryDetailView::partyMatchResolved(const DeliveryTask &resolved)
{
    const PartyMatchOutcome outcome = partyMatchOutcome(resolved.status, m_store.canDownload(resolved));
    // Shown only if the resolved task is still the one on display. The follow-up below runs in
    // either case, as it works from the resolved id and not from m_task.
    setArchiveActionMessage(resolved.id, outcome.message);
    switch (outcome.followUp) {
    case PartyMatchFollowUp::archive:
        // Owned by the store, not by m_tasks, so the archiving is not tied to the life of this
        // view; the same holds for the download below.
        m_store.own(m_store.archiveTask(resolved.id, false));
        break;
    case PartyMatchFollowUp::download:
        m_store.own(m_store.download(resolved.id));
        break;
    case PartyMatchFollowUp::none:
        break;
    }
}

void DeliveryDetailView::openArchiveDirectory()
{
    // A copy, so that the messages and the prompt keep to the task the action began with, even if
    // m_task is replaced in between.
    const DeliveryTask task = m_task;
    setArchiveActionMessage(task.id, std::nullopt);
    try {
        const QString folder = m_store.openArchiveDirectory(task.id);
        setArchiveActionMessage(task.id, archiveFolderOpenedMessage(folder));
    } catch (const ArchiveDirectoryAccessError &error) {
        setArchiveActionMessage(task.id, error.message());
        const bool reauthorizes = error.errorCase() == ArchiveDirectoryAccessError::Case::authorizationRequired
                                  || error.errorCase() == ArchiveDirectoryAccessError::Case::bookmarkMismatch;
        // The error is put on the outcome line first, so it is there to read while the prompt
        // runs, and also when no prompt was set.
        if (reauthorizes && m_reauthorizationPrompt)
            m_reauthorizationPrompt(task);
    } catch (const ServiceError &error) {
        setArchiveActionMessage(task.id, archiveFolderOpenFailedMessage(error.message()));
    } catch (const std::exception &error) {
        setArchiveActionMessage(task.id, archiveFolderOpenFailedMessage(QString::fromUtf8(error.what())));
    }
}

void DeliveryDetailView::mergeStagedPDFs()
{
    m_store.own(m_store.mergeStagedPDFs(m_task.id));
}

void DeliveryDetailView::openStagingFolder()
{
    const std::optional<QString> folder = DeliveryStore::stagingFolderURL(m_task);
    // No staging folder and a folder that would not open give the same message; the || keeps the
    // missing value from being dereferenced.
    if (!folder || !WorkspaceOpener::openFolder(*folder))
        setArchiveActionMessage(m_task.id, stagingFolderOpenFailedMessage());
}

void DeliveryDetailView::toggleOriginalDeliveryURL()
{
    m_showsOriginalDeliveryURL = !m_showsOriginalDeliveryURL;
    present();
}

void DeliveryDetailView::openOriginalDeliveryURL()
{
    const QString failure = QStringLiteral("系统未能使用默认浏览器打开原始送达链接。");
    // Must come first, because the code below dereferences originalURL and relies on this check
    // having passed.
    if (!mayOpenDeliveryURL(m_task.originalURL)) {
        setArchiveActionMessage(m_task.id, failure);
        return;
    }
    // What is opened is the URL the policy returns for the trimmed text, not the stored text
    // itself.
    const QUrl url = CourtLinkPolicy().validatedSourceURL(TextRules::trimmed(*m_task.originalURL));
    if (!WorkspaceOpener::openURL(url))
        setArchiveActionMessage(m_task.id, failure);
}

void DeliveryDetailView::openCalendarApplication()
{
    m_tasks.start(runOpenCalendarApplication(m_task.id));
}

QCoro::Task<> DeliveryDetailView::runOpenCalendarApplication(QUuid taskID)
{
    const QPointer<DeliveryDetailView> self(this);
    // Without a known server the opener gets an empty QUrl, while the message is made from the
    // optional itself and can still tell that case apart.
    const std::optional<QUrl> server = m_store.calendarAccountServerURL();
    const CalendarApplicationOpener opener;
    QCoro::Task<CalendarApplicationOpener::Outcome> opening = opener.openInBackground(server.value_or(QUrl()));
    const CalendarApplicationOpener::Outcome outcome = co_await std::move(opening);
    if (self)
        self->setArchiveActionMessage(taskID, calendarApplicationMessage(outcome, CalendarAccountName::of(server)));
}

void DeliveryDetailView::retryHearingCalendar()
{
    m_tasks.start(runHearingCalendarRetry(m_task.id));
}

QCoro::Task<> DeliveryDetailView::runHearingCalendarRetry(QUuid taskID)
{
    const QPointer<DeliveryDetailView> self(this);
    // Kept as a local because m_store can be reached only through the view, which may be gone
    // after the co_await.
    DeliveryStore *store = &m_store;
    co_await store->retryHearingCalendar(taskID);
    if (!self)
        co_return;
    const ServiceConnectionState connection = store->calendarConnectionState();
    switch (calendarRetryFollowUp(connection)) {
    // Nothing to add, so the outcome line is left alone. Of the three cases, only connectAccount
    // goes on to the code after the switch.
    case CalendarRetryFollowUp::none:
        co_return;
    case CalendarRetryFollowUp::showFailure:
        self->setArchiveActionMessage(taskID, connection.detail);
        co_return;
    case CalendarRetryFollowUp::connectAccount:
        break;
    }
    // The window is read through `self`, which the check after the await has shown to be alive.
    const SystemSettingsNavigator navigator(SystemSettingsNavigator::defaultOpenURL,
                                            SystemSettingsNavigator::storeCounterpart(*store, self->window()));
    const bool opened = navigator.open(DataConnectionGuidance::calendar) == SystemSettingsNavigator::Outcome::opened;
    // Checked again, in case the view went away while the settings were being opened.
    if (self)
        self->setArchiveActionMessage(taskID, calendarAccountMessage(opened));
}
