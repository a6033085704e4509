#pragma once

#include "ui/design/AppPalette.h"
#include "ui/design/DestructiveAlert.h"
#include "ui/services/DataConnectionGuidance.h"
#include "ui/settings/InvitationBetaGuideSheet.h"
#include "ui/settings/PermissionGuidanceSheet.h"
#include "ui/settings/SettingsContent.h"
#include "platform/core/TaskScope.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppButton;
class AppLabel;
class QProgressBar;
class DeliveryStore;
class LayoutMetricsSource;
class SettingsSwitch;
class TagLabel;
struct ServiceConnectionState;
class QBoxLayout;
class QScrollArea;
class SoftwareUpdateController;

// The settings screen: data connections, the fixed safety rules, software updates, local data and
// support. Shown as the settings section of each main window and alone in the settings window; each
// instance keeps its own sheets, confirmations and message, and all of them read the one store and the
// one update controller. `metrics` is the window's layout source (the settings window's holds the
// default metrics); the store, the controller and the source must outlive the view.
class SettingsView final : public QWidget
{
    Q_OBJECT

public:
    SettingsView(DeliveryStore &store, SoftwareUpdateController &softwareUpdater, const LayoutMetricsSource &metrics,
                 QWidget *parent = nullptr);
    ~SettingsView() override;

    std::optional<DataConnectionGuidance> guidance() const { return m_guidance; }
    std::optional<QString> localDataMessage() const { return m_localDataMessage; }
    PermissionGuidanceSheet *guidanceSheet() const { return m_guidanceSheet; }
    InvitationBetaGuideSheet *invitationGuideSheet() const { return m_invitationGuide; }
    DestructiveAlert *fullResetConfirmation() const { return m_fullResetConfirmation; }
    DestructiveAlert *recoveryCopyCleanupConfirmation() const { return m_cleanupConfirmation; }

    // The rows' actions.
    void authorizeMessages();
    void authorizeCalendar();
    void presentCaseRootPanel();
    void presentMessagesDatabasePanel();
    void openLocalDataFolder();
    void copyDiagnostics();
    void showGuidance(DataConnectionGuidance guidance);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The controls of a connection row that follow its state.
    struct ConnectionRow {
        QPointer<AppLabel> detail;
        QPointer<TagLabel> badge;
        QPointer<QWidget> actions;
        QPointer<QProgressBar> progress;
        QString fallbackDetail;
    };
    // Every control of the page that shows state; built with the page, updated in place by refresh().
    struct StateWidgets {
        ConnectionRow messages;
        ConnectionRow caseDirectory;
        ConnectionRow audit;
        ConnectionRow downloader;
        ConnectionRow calendar;
        QPointer<AppButton> messagesButton;
        QPointer<AppButton> caseRootButton;
        QPointer<AppButton> calendarButton;
        QPointer<AppButton> calendarRecheckButton;
        QPointer<AppButton> calendarSignOutButton;
        QPointer<SettingsSwitch> updateToggle;
        QPointer<AppButton> cleanUpButton;
        QPointer<AppButton> clearButton;
        QPointer<QWidget> localDataMessage;
        QPointer<AppLabel> localDataMessageText;
    };

    // New metrics or colours lay the page out again; state changes only refresh it.
    void scheduleRebuild();
    void rebuild();
    void scheduleRefresh();
    void refresh();
    void fitPageHeight();
    void refreshConnectionRow(const ConnectionRow &row, const ServiceConnectionState &state,
                              const std::optional<ChosenLocation> &chosen = std::nullopt,
                              const std::optional<CaseRootIndexingProgress> &reading = std::nullopt);
    QWidget *buildPage();
    QWidget *privacyCard();
    QWidget *connectionsSection();
    QWidget *safetyRulesSection();
    QWidget *updateSection();
    QWidget *localDataSection();
    QWidget *identityCard();
    // A row of a settings card: its icon tile, title and detail, then its trailing controls.
    QWidget *settingsRow(const QString &symbol, AppPalette::Token tint, const QString &title, const QString &detail,
                         int detailLines, const QList<QWidget *> &trailing);
    QWidget *card(const QList<QWidget *> &rows);
    QWidget *section(QWidget *heading, QWidget *card, QWidget *extra = nullptr);
    QWidget *actionButton(const QString &objectName, const QString &title, std::function<void()> action);

    void confirmFullReset();
    void confirmRecoveryCopyCleanup();
    QCoro::Task<> checkMessages();
    QCoro::Task<> requestCalendar();
    QCoro::Task<> clearLocalRecords();
    QCoro::Task<> cleanUpRecoveryCopies();

    DeliveryStore &m_store;
    SoftwareUpdateController &m_softwareUpdater;
    const LayoutMetricsSource &m_metrics;
    QScrollArea *m_scroll;
    bool m_rebuildScheduled = false;
    bool m_refreshScheduled = false;
    StateWidgets m_rows;
    std::optional<DataConnectionGuidance> m_guidance;
    std::optional<QString> m_localDataMessage;
    QPointer<PermissionGuidanceSheet> m_guidanceSheet;
    QPointer<InvitationBetaGuideSheet> m_invitationGuide;
    QPointer<DestructiveAlert> m_fullResetConfirmation;
    QPointer<DestructiveAlert> m_cleanupConfirmation;
    // Owns the coroutines this view starts.
    TaskScope m_tasks;
};
