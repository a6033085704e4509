#pragma once

#include "model/PastedMessageImportResult.h"
#include "ui/dashboard/DashboardBusyRules.h"
#include "ui/dashboard/DashboardPageGeometry.h"
#include "ui/design/AppSection.h"
#include "platform/core/TaskScope.h"
#include "ui/services/SystemSettingsNavigator.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppButton;
class AppPageTitle;
class AppSearchField;
class DeliveryStore;
class LayoutMetricsSource;
class PastedMessageImportView;
class PermissionGuidanceSheet;
class PipelineStrip;
class PriorityPanel;
class ProcessingStatusCard;
class QBoxLayout;
class QScrollArea;
class QVBoxLayout;
class RecentDeliveriesSection;
class StatusColumn;
class SurfaceCard;

// The "工作台" page: header with the run controls and the search, the pipeline strip, the processing
// status card, the priority panels, the status column and the recent deliveries.
//
// Built by the window's root view:
//     new DashboardView(store, metricsSource, [root](AppSection section) { root->select(section); });
// `store` and `metrics` outlive the view. `onNavigate` switches the window to another section; it may
// delete this view before it returns, so the view touches nothing of itself after calling it. The view
// holds no delivery data: it re-reads the store once per event-loop turn after `changed()`, starts work
// only through store operations and changes the page only through `onNavigate`.
class DashboardView final : public QWidget
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    DashboardView(DeliveryStore &store, const LayoutMetricsSource &metrics, AppSectionNavigator onNavigate,
                  QWidget *parent = nullptr);
    ~DashboardView() override;

    // Where the permission guidance sheet opens the settings' counterpart; by default the desktop's
    // opener and, for Messages, the store's database choice.
    void setSystemSettingsNavigator(SystemSettingsNavigator navigator);
    // The current time, for the date in the title and "今日送达".
    void setClock(Clock clock);

    // The run buttons' action.
    void startProcessing(DeliveryProcessingScope scope);
    // The pasted-message sheet's completion: shows the section that lists the task and downloads it
    // when the store allows.
    void handlePastedMessageImported(const PastedMessageImportResult &result);
    // Selects the task and shows the page that lists it.
    void openTask(const QUuid &taskID);
    void presentPastedMessageImporter();
    void showMessagesGuidance();

    // What the page shows now, for tests and the screenshots.
    QString searchText() const;
    void setSearchText(const QString &text);
    DashboardBusyState busyState() const { return m_busy; }
    DashboardPageGeometry geometry() const { return m_geometry; }
    PastedMessageImportView *pastedMessageImporter() const;
    PermissionGuidanceSheet *guidanceSheet() const;
    ProcessingStatusCard *statusCard() const { return m_statusCard; }
    RecentDeliveriesSection *recentSection() const { return m_recent; }
    // Re-reads the store at once instead of on the next turn of the event loop.
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scheduleRefresh();
    void applyStyle();
    void arrange();
    void relayout();
    void navigate(AppSection section);
    // Looks at the Messages database file on a pool thread, as it may lie on a mount that no longer
    // answers, and refreshes the page when what it found changed.
    QCoro::Task<> probeMessagesDatabase(QString path);

    DeliveryStore &m_store;
    const LayoutMetricsSource &m_metrics;
    AppSectionNavigator m_onNavigate;
    SystemSettingsNavigator m_settingsNavigator;
    Clock m_clock;
    DashboardBusyState m_busy;
    DashboardPageGeometry m_geometry;
    std::optional<Breakpoint> m_arrangedFor;
    bool m_refreshScheduled = false;
    // Whether the Messages database file could be read when it was last looked at; one look at a time.
    bool m_messagesDatabaseReadable = false;
    bool m_isProbingMessagesDatabase = false;

    QScrollArea *m_scroll;
    QWidget *m_page;
    QVBoxLayout *m_sections;
    QWidget *m_header;
    AppPageTitle *m_title;
    AppSearchField *m_search;
    AppButton *m_pasteButton;
    AppButton *m_processNewButton;
    AppButton *m_processAllButton;
    QWidget *m_runButtons;
    SurfaceCard *m_pipelineCard;
    PipelineStrip *m_pipeline;
    ProcessingStatusCard *m_statusCard;
    QWidget *m_upperRow;
    QWidget *m_lowerRow;
    QWidget *m_panels;
    QList<PriorityPanel *> m_priorityPanels;
    StatusColumn *m_statusColumn;
    RecentDeliveriesSection *m_recent;
    QPointer<PastedMessageImportView> m_importer;
    QPointer<PermissionGuidanceSheet> m_guidanceSheet;
    // Owns the coroutines this view starts.
    TaskScope m_tasks;
};
