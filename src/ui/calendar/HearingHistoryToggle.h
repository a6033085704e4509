#pragma once

#include "HearingHistoryToggleContent.h"

#include <QAbstractButton>

class AppLabel;
class SymbolTile;
class TagLabel;
class LayoutMetricsSource;
class SymbolIcon;

// The bar at the bottom of the schedule list that folds the history open upwards and closed again.
class HearingHistoryToggle final : public QAbstractButton
{
    Q_OBJECT

public:
    explicit HearingHistoryToggle(const LayoutMetricsSource &metrics, QWidget *parent = nullptr);

    void setContent(const HearingHistoryToggleContent &content);
    const HearingHistoryToggleContent &content() const { return m_content; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyStyle();

    const LayoutMetricsSource &m_metrics;
    HearingHistoryToggleContent m_content;
    SymbolTile *m_tile;
    AppLabel *m_title;
    AppLabel *m_subtitle;
    TagLabel *m_count;
    SymbolIcon *m_chevron;
};
