#pragma once

#include "ui/dashboard/DeliveryPipelineStage.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

class AppLabel;
class LayoutMetricsSource;
class SymbolTile;

// One stage of the strip: its tile, count and title; a click opens the stage's section.
class PipelineStageButton final : public QAbstractButton
{
    Q_OBJECT

public:
    PipelineStageButton(const LayoutMetricsSource &metrics, QWidget *parent = nullptr);

    void setStage(const DeliveryPipelineStage &stage);
    const DeliveryPipelineStage &stage() const { return m_stage; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyStyle();

    const LayoutMetricsSource &m_metrics;
    DeliveryPipelineStage m_stage;
    SymbolTile *m_tile;
    AppLabel *m_count;
    AppLabel *m_title;
};

// The one-line strip of the five pipeline stages under the dashboard's header, with its heading.
class PipelineStrip final : public QWidget
{
    Q_OBJECT

public:
    explicit PipelineStrip(const LayoutMetricsSource &metrics, QWidget *parent = nullptr);

    void setStages(const QList<DeliveryPipelineStage> &stages);
    QList<PipelineStageButton *> stageButtons() const { return m_buttons; }

Q_SIGNALS:
    void stageActivated(AppSection destination);

private:
    void applyStyle();

    const LayoutMetricsSource &m_metrics;
    QList<PipelineStageButton *> m_buttons;
    QList<QWidget *> m_chevrons;
    QWidget *m_heading;
    QWidget *m_separator;
};
