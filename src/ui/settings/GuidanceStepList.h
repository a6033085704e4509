#pragma once

#include <QStringList>
#include <QWidget>

class LayoutMetricsSource;

// The numbered steps of the guidance sheet on one outlined surface panel, a divider between steps.
class GuidanceStepList final : public QWidget
{
    Q_OBJECT

public:
    GuidanceStepList(const LayoutMetricsSource &metrics, const QStringList &steps, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
