#pragma once

#include <QUuid>
#include <QWidget>

class AppLabel;
class DashboardSectionHeading;
class DeliveryStore;
class LayoutMetricsSource;
class PlainButton;
class QListView;
class QStackedLayout;
class RecentDeliveriesModel;
class SymbolIcon;

// The dashboard's last section: "最近送达" with a link to the inbox, and the table of every delivery,
// newest first, filtered by the page's search. A click on a row asks to open that task.
class RecentDeliveriesSection final : public QWidget
{
    Q_OBJECT

public:
    RecentDeliveriesSection(const DeliveryStore &store, const LayoutMetricsSource &metrics, QWidget *parent = nullptr);

    // Re-reads the store with the page's search text as typed.
    void refresh(const QString &searchText);

    RecentDeliveriesModel *model() const { return m_model; }
    QListView *table() const { return m_table; }
    QString headingDetail() const;
    bool showsEmptyState() const;
    QString emptyTitle() const;

Q_SIGNALS:
    void taskActivated(QUuid taskID);
    void showAllRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyStyle();

    const LayoutMetricsSource &m_metrics;
    RecentDeliveriesModel *m_model;
    DashboardSectionHeading *m_heading;
    PlainButton *m_showAll;
    QWidget *m_tableHeader;
    QListView *m_table;
    QWidget *m_emptyState;
    SymbolIcon *m_emptySymbol;
    AppLabel *m_emptyTitle;
    AppLabel *m_emptyDetail;
    QStackedLayout *m_body;
};
