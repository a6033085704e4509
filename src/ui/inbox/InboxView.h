#pragma once

#include "ui/inbox/InboxScope.h"
#include "ui/inbox/InboxStatusFilter.h"
#include "platform/core/TaskScope.h"

#include <QCoroTask>
#include <QList>
#include <QUuid>
#include <QWidget>

#include <optional>

class AppButton;
class AppLabel;
class AppPageTitle;
class AppSearchField;
class DeliveryDetailView;
class DeliveryStore;
class InboxColumnCard;
class LayoutMetricsSource;
class QComboBox;
class QHBoxLayout;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class SurfaceCard;

// One inbox page ("送达收件箱", "待归档", "已归档", "初步忽略", "最终忽略"): the header with title, count,
// search and the scope's controls, the task list (two columns on the `all` page beyond compact, else one
// list) and the detail of the selected task beside it.
//
// Built by the root view for the section's scope:
//     new InboxView(store, layoutMetricsSource, InboxScope::downloaded, parent)
// The store and the metrics source outlive the page. The page reads the store and writes only its
// selection: it keeps a selection it shows, else moves it to its first displayed task or clears it, each
// time what it displays changes (never from inside the store's `changed()`). Search text and status
// filter are the page's own and go when the page goes.
class InboxView final : public QWidget
{
    Q_OBJECT

public:
    InboxView(DeliveryStore &store, LayoutMetricsSource &layout, InboxScope scope, QWidget *parent = nullptr);

    InboxScope scope() const { return m_scope; }
    DeliveryDetailView *detailView() const { return m_detail; }
    void setSearchText(const QString &text);
    void setStatusFilter(InboxStatusFilter filter);
    // Runs the pending refresh now (tests and screenshots).
    void refreshNow();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void scheduleRefresh();
    void refresh();
    void applyStyle();
    void chooseTask(const QUuid &taskID);
    QCoro::Task<> archiveAllArchivable();
    QCoro::Task<> refreshPendingArchives();

    DeliveryStore &m_store;
    LayoutMetricsSource &m_layout;
    InboxScope m_scope;
    QString m_searchText;
    InboxStatusFilter m_statusFilter = InboxStatusFilter::all;
    bool m_refreshPending = false;
    bool m_upkeepPending = true;
    QList<QUuid> m_visibleTaskIDs;
    std::optional<QString> m_batchSummary;

    QHBoxLayout *m_header;
    AppPageTitle *m_title;
    AppSearchField *m_search;
    QComboBox *m_statusPicker = nullptr;
    QPushButton *m_archiveMatched = nullptr;
    AppButton *m_refreshButton = nullptr;
    AppLabel *m_refreshMessage;
    AppLabel *m_batchSummaryLine;
    QHBoxLayout *m_masterDetail;
    InboxColumnCard *m_pendingColumn;
    InboxColumnCard *m_archivedColumn;
    InboxColumnCard *m_singleList;
    QStackedWidget *m_detailPart;
    DeliveryDetailView *m_detail;
    SurfaceCard *m_placeholder;
    // Owns the coroutines this view starts.
    TaskScope m_tasks;
};
