#pragma once

#include "CalendarConnectionCardContent.h"

#include <QWidget>

class AppButton;
class AppLabel;
class ActivityIndicator;
class SymbolTile;
class TagLabel;
class LayoutMetricsSource;

// The state of the calendar account connection, with its one button (or a spinner while checking).
class CalendarConnectionCard final : public QWidget
{
    Q_OBJECT

public:
    explicit CalendarConnectionCard(const LayoutMetricsSource &metrics, QWidget *parent = nullptr);

    void setContent(const CalendarConnectionCardContent &content);

Q_SIGNALS:
    void actionRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyStyle();

    const LayoutMetricsSource &m_metrics;
    SymbolTile *m_tile;
    AppLabel *m_title;
    AppLabel *m_detail;
    TagLabel *m_stateWord;
    AppButton *m_button;
    ActivityIndicator *m_spinner;
};
