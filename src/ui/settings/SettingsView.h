#pragma once

#include "app/services/DataConnectionGuidance.h"
#include "ui/design/AppPalette.h"
#include "ui/settings/InvitationBetaGuideSheet.h"
#include "ui/settings/PermissionGuidanceSheet.h"
#include "platform/core/TaskScope.h"

#include <QCoroTask>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class DeliveryStore;
class LayoutMetricsSource;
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
    QMessageBox *fullResetConfirmation() const { return m_fullResetConfirmation; }
    QMessageBox *recoveryCopyCleanupConfirmation() const { return m_cleanupConfirmation; }

    // The rows' actions.
    void authorizeMessages();
    void authorizeCalendar();
    void presentCaseRootPanel();
    void presentMessagesDatabasePanel();
    void openLocalDataFolder();
    void copyDiagnostics();
    void showGuidance(DataConnectionGuidance guidance);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void scheduleRebuild();
    void rebuild();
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
    std::optional<DataConnectionGuidance> m_guidance;
    std::optional<QString> m_localDataMessage;
    QPointer<PermissionGuidanceSheet> m_guidanceSheet;
    QPointer<InvitationBetaGuideSheet> m_invitationGuide;
    QPointer<QMessageBox> m_fullResetConfirmation;
    QPointer<QMessageBox> m_cleanupConfirmation;
    // Owns the coroutines this view starts.
    TaskScope m_tasks;
};
