#pragma once

#include "model/DeliveryTask.h"
#include "ui/design/DestructiveAlert.h"
#include "ui/inbox/InboxScope.h"
#include "platform/core/TaskScope.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class DeliveryStore;
class LayoutMetricsSource;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;
class DeliveryDetailHeader;
class DeliveryDetailSections;

// One delivery task in full, in the right-hand pane of an inbox page: the header (case number, court,
// status badge), the scroll area with the sections, and the action bar row at the bottom.
//
// The inbox page builds one view and hands it the selected task with `showTask()`; the view then
// follows the store's `changed()` itself (one queued refresh per event-loop turn) and always shows the
// store's current copy of that task. Showing a task with another id resets the transient state: the
// outcome line, the pending re-archive folder, an open party-match sheet or confirmation, the expanded
// delivery link. Each newly shown task has its full message body loaded (never cancelled).
//
// Plugging in the action bar:
//  - `setActionBar(bar)` puts the bar into the bottom row (centre-aligned, spacing 10×s, padded 16×s
//    across and 13×s down); the view owns it from then on. The bar reads `task()`, `store()` and
//    `archiveActionMessage()` and redraws on `presented()`, which follows every redraw of the view
//    (a store change, another task, a new outcome line).
//  - The outcome line belongs to one task. An action remembers the id of the task it started for and
//    reports with `setArchiveActionMessage(taskID, message)`; the view shows it only while that task is
//    the one shown and drops it otherwise, so an outcome never appears under another task. Hold the
//    view through a QPointer across every co_await.
//  - `requestRearchiveConfirmation(folder)` hands a chosen re-archive folder to the confirmation dialog
//    ("确认重新归档？"); confirming runs the corrective re-archive and reports its sentence.
//  - `showCaseCandidates()` opens the party-match sheet made by the factory given to
//    `setPartyMatchSheetFactory()`; when the sheet reports the bound task, the view saves the follow-up
//    (archive or download) and its sentence.
//  - `setReauthorizationPrompt()` gives the prompt that the archive-folder section starts when the
//    folder's authorisation is lost or does not match.
class DeliveryDetailView final : public QWidget
{
    Q_OBJECT

public:
    // Creates the party-match sheet for a task; the sheet calls `onResolved` with the bound task. The
    // view opens it window-modal and closes it when another task is shown.
    using PartyMatchSheetFactory =
        std::function<QDialog *(const QUuid &taskID, std::function<void(const DeliveryTask &)> onResolved,
                                QWidget *parent)>;
    using ReauthorizationPrompt = std::function<void(const DeliveryTask &task)>;

    DeliveryDetailView(DeliveryStore &store, LayoutMetricsSource &layout, InboxScope scope,
                       QWidget *parent = nullptr);
    ~DeliveryDetailView() override;

    // Shows the store's current copy of a task; a task with another id starts afresh.
    void showTask(const DeliveryTask &task);
    const DeliveryTask &task() const { return m_task; }
    InboxScope scope() const { return m_scope; }
    DeliveryStore &store() const { return m_store; }
    LayoutMetricsSource &layoutSource() const { return m_layout; }

    // The outcome line of the shown task.
    std::optional<QString> archiveActionMessage() const { return m_archiveActionMessage; }
    // Dropped unless `taskID` is the task shown now.
    void setArchiveActionMessage(const QUuid &taskID, std::optional<QString> message);

    void setActionBar(QWidget *bar);
    void setPartyMatchSheetFactory(PartyMatchSheetFactory factory);
    void setReauthorizationPrompt(ReauthorizationPrompt prompt);

    std::optional<QString> pendingRearchiveDirectory() const { return m_pendingRearchiveDirectory; }
    void requestRearchiveConfirmation(const QString &folderPath);
    void showCaseCandidates();
    // The follow-up once the party-match sheet bound the task.
    void partyMatchResolved(const DeliveryTask &resolved);

    // Part of the view, for tests and screenshots.
    DestructiveAlert *rearchiveConfirmation() const { return m_rearchiveConfirmation; }
    QDialog *partyMatchSheet() const { return m_partyMatchSheet; }

    // Opens the current archive folder in the file manager, or says why not (the archive section's button).
    void openArchiveDirectory();
    // Starts the store's merge of the staged PDFs (the download section's button).
    void mergeStagedPDFs();
    // Shows the staging folder in the file manager.
    void openStagingFolder();
    // Opens the original delivery link in the browser when the court link policy trusts it.
    void openOriginalDeliveryURL();
    void toggleOriginalDeliveryURL();
    bool showsOriginalDeliveryURL() const { return m_showsOriginalDeliveryURL; }
    void reloadMessageBody();
    // The calendar buttons of the summons block.
    void openCalendarApplication();
    void retryHearingCalendar();

Q_SIGNALS:
    // The view redrew: after a store change, another task or a new outcome line.
    void presented();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void scheduleRefresh();
    void refresh();
    void present();
    void resetTransientState();
    void loadMessageBody();
    void confirmRearchive();
    QCoro::Task<> runRearchive(QUuid taskID, QString folderPath);
    QCoro::Task<> runHearingCalendarRetry(QUuid taskID);
    QCoro::Task<> runOpenCalendarApplication(QUuid taskID);

    DeliveryStore &m_store;
    LayoutMetricsSource &m_layout;
    InboxScope m_scope;
    DeliveryTask m_task;
    bool m_hasTask = false;
    bool m_refreshPending = false;
    bool m_bodyLoadPending = false;

    std::optional<QString> m_archiveActionMessage;
    std::optional<QString> m_pendingRearchiveDirectory;
    bool m_showsOriginalDeliveryURL = false;

    PartyMatchSheetFactory m_partyMatchSheetFactory;
    ReauthorizationPrompt m_reauthorizationPrompt;
    QPointer<QDialog> m_partyMatchSheet;
    QPointer<DestructiveAlert> m_rearchiveConfirmation;

    DeliveryDetailHeader *m_header = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    DeliveryDetailSections *m_sections = nullptr;
    QWidget *m_actionBarRow = nullptr;
    QHBoxLayout *m_actionBarLayout = nullptr;
    QWidget *m_actionBar = nullptr;
    // Owns the coroutines this view starts.
    TaskScope m_tasks;
};
