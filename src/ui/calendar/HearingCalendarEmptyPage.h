#pragma once

#include "ArchivedSummonsScanButtonContent.h"
#include "CalendarConnectionCardContent.h"

#include <QWidget>

class AppButton;
class AppLabel;
class LayoutMetricsSource;

// What the page shows while no hearing has been written at all: the empty state with the scan and
// connection buttons, the legend of what this page records, and three tips.
class HearingCalendarEmptyPage final : public QWidget
{
    Q_OBJECT

public:
    explicit HearingCalendarEmptyPage(const LayoutMetricsSource &metrics, QWidget *parent = nullptr);

    void setButtons(const ArchivedSummonsScanButtonContent &scan, const CalendarConnectionCardContent &connection);

Q_SIGNALS:
    void scanRequested();
    void connectionActionRequested();

private:
    QWidget *makeEmptyStateCard();
    QWidget *makeLegendCard();
    QWidget *makeTipCard(const QString &symbol, const QString &title, const QString &detail);

    const LayoutMetricsSource &m_metrics;
    AppButton *m_scanButton;
    AppButton *m_connectionButton;
    AppLabel *m_createdLegend = nullptr;
};
