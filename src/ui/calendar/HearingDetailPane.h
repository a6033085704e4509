#pragma once

#include "HearingDetailContent.h"

#include <QList>
#include <QWidget>

#include <functional>

class AppButton;
class AppLabel;
class TagLabel;
class LayoutMetricsSource;

// One hearing in full: the case number, court and write status above, the hearing time, the case and
// hearing facts and the calendar write record in a scrolling body, and below the button that opens
// the calendar application.
class HearingDetailPane final : public QWidget
{
    Q_OBJECT

public:
    explicit HearingDetailPane(const LayoutMetricsSource &metrics, QWidget *parent = nullptr);

    // The timing word is decided against `now`, read when the pane is filled.
    void setItem(const HearingCalendarCaseItem &item, const QDateTime &now);

Q_SIGNALS:
    void openCalendarRequested();

private:
    struct FactRow {
        AppLabel *label;
        AppLabel *value;
    };

    QWidget *makeSummary();
    QWidget *makeFactsBlock(const QString &title, const QString &symbol, QList<FactRow> &rows, int rowCount,
                            QWidget *note = nullptr);
    void applyStyle();

    const LayoutMetricsSource &m_metrics;
    AppLabel *m_caseNumber;
    AppLabel *m_court;
    TagLabel *m_badge;
    AppLabel *m_month;
    AppLabel *m_day;
    QWidget *m_dateTile;
    AppLabel *m_hearingDate;
    AppLabel *m_timingWord;
    QList<FactRow> m_caseInfoRows;
    QList<FactRow> m_writeRecordRows;
    AppLabel *m_recordNote;
    AppButton *m_openCalendar;
    QList<std::function<void()>> m_styleSteps;
};
