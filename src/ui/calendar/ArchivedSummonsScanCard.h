#pragma once

#include "ArchivedSummonsScanCardContent.h"

#include "ui/design/SymbolTileCard.h"

class QProgressBar;

// The archived-summons scan: the case being read and the share done, or the scan's final message.
class ArchivedSummonsScanCard final : public SymbolTileCard
{
    Q_OBJECT

public:
    explicit ArchivedSummonsScanCard(const LayoutMetricsSource &metrics, QWidget *parent = nullptr);

    void setContent(const ArchivedSummonsScanCardContent &content);

private:
    void applyStyle();

    const LayoutMetricsSource &m_metrics;
    QProgressBar *m_progress;
};
