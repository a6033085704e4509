#pragma once

#include "model/CourtDownloadState.h"
#include "model/DeliveryTask.h"

#include <QWidget>

class AppLabel;
class LayoutMetricsSource;
class QHBoxLayout;
class QVBoxLayout;
class StatusBadge;

// The detail's top row: the case number over the court, and the status badge at the trailing edge.
class DeliveryDetailHeader final : public QWidget
{
    Q_OBJECT

public:
    explicit DeliveryDetailHeader(const LayoutMetricsSource &metrics, QWidget *parent = nullptr);

    void present(const DeliveryTask &task, const CourtDownloadState &download);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyStyle();
    void placeBadge();

    const LayoutMetricsSource &m_metrics;
    QHBoxLayout *m_row;
    QVBoxLayout *m_titles;
    AppLabel *m_caseNumber;
    AppLabel *m_court;
    StatusBadge *m_badge;
};
