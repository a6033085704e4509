#pragma once

#include "HearingCalendarListing.h"

#include <QWidget>

#include <optional>

class AppLabel;
class HearingCalendarRow;
class HearingHistoryBlock;
class HearingHistoryToggle;
class HearingScheduleModel;
class LayoutMetricsSource;
class QListView;
class QStackedWidget;
class QVariantAnimation;

// The list card's content: its heading with the number of listed hearings, the upcoming hearings under
// "即将开庭", and at the bottom the history of past hearings, folded open upwards by its toggle.
class HearingScheduleList final : public QWidget
{
    Q_OBJECT

public:
    explicit HearingScheduleList(const LayoutMetricsSource &metrics, QWidget *parent = nullptr);

    // Rows are updated in place: selection and scroll position survive.
    void setListing(const HearingCalendarListing &listing, const std::optional<QString> &selectedItemID,
                    bool isPastScheduleExpanded);

Q_SIGNALS:
    void itemSelected(const QString &itemID);
    void historyToggleRequested();

private:
    void applyStyle();
    QListView *makeListView(HearingScheduleModel *model);
    void updateHistoryHeight();
    void animateHistory(bool expanded);

    const LayoutMetricsSource &m_metrics;
    HearingScheduleModel *m_upcomingModel;
    HearingScheduleModel *m_historyModel;
    HearingCalendarRow *m_rowDelegate;
    AppLabel *m_count;
    QStackedWidget *m_body;
    QListView *m_upcomingView;
    QWidget *m_upcomingSpacer;
    HearingHistoryBlock *m_historyBlock;
    QWidget *m_historyRows;
    QListView *m_historyView;
    HearingHistoryToggle *m_toggle;
    QVariantAnimation *m_historyAnimation;
    std::optional<bool> m_shownExpanded;
};
