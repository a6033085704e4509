#pragma once

#include "ArchivedSummonsScanCardContent.h"

#include <QWidget>

class AppLabel;
class SymbolTile;
class LayoutMetricsSource;
class QProgressBar;

// The archived-summons scan: the case being read and the share done, or the scan's final message.
class ArchivedSummonsScanCard final : public QWidget
{
    Q_OBJECT

public:
    explicit ArchivedSummonsScanCard(const LayoutMetricsSource &metrics, QWidget *parent = nullptr);

    void setContent(const ArchivedSummonsScanCardContent &content);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyStyle();

    const LayoutMetricsSource &m_metrics;
    AppPalette::Token m_tint = AppPalette::informational;
    bool m_showsProgress = false;
    SymbolTile *m_tile;
    AppLabel *m_title;
    QProgressBar *m_progress;
    AppLabel *m_detail;
};
