#pragma once

#include "ui/dashboard/ProcessingStatusContent.h"

#include <QWidget>

class AppButton;
class AppLabel;
class ActivityIndicator;
class ElidedText;
class LayoutMetricsSource;
class PlainButton;
class QProgressBar;
class QSpacerItem;
class SymbolIcon;

// The one-line card under the pipeline strip: what runs now or what the last run or sync achieved, with
// progress and a stop button during a run and a link to the Messages guidance when permission is missing.
class ProcessingStatusCard final : public QWidget
{
    Q_OBJECT

public:
    explicit ProcessingStatusCard(const LayoutMetricsSource &metrics, QWidget *parent = nullptr);

    void setContent(const ProcessingStatusContent &content);
    const ProcessingStatusContent &content() const { return m_content; }

Q_SIGNALS:
    void stopRequested();
    void guidanceRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyStyle();

    const LayoutMetricsSource &m_metrics;
    ProcessingStatusContent m_content;
    SymbolIcon *m_symbol;
    AppLabel *m_title;
    ElidedText *m_detail;
    QSpacerItem *m_spacer;
    QProgressBar *m_progress;
    AppLabel *m_progressCount;
    ActivityIndicator *m_spinner;
    PlainButton *m_stop;
    AppButton *m_guidance;
};
