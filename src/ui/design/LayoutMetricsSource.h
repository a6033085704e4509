#pragma once

#include "ui/design/ResponsiveLayoutMetrics.h"

#include <QObject>

#include <functional>

class QWidget;

// The current layout metrics of one window, and the signal that they changed.
//
// Each main window's RootView owns one and sets it from the window's width; it is the only producer.
// Every screen and design component takes a `LayoutMetricsSource &` in its constructor, reads
// `metrics()` when it lays itself out, and follows `metricsChanged()` to lay itself out again in place
// (keeping its state: text, selection, scroll position). The source outlives the widgets given it.
// A window without a root (the settings window) or a test uses a source holding the default metrics.
class LayoutMetricsSource final : public QObject
{
    Q_OBJECT

public:
    explicit LayoutMetricsSource(QObject *parent = nullptr);
    explicit LayoutMetricsSource(ResponsiveLayoutMetrics metrics, QObject *parent = nullptr);

    const ResponsiveLayoutMetrics &metrics() const { return m_metrics; }
    // Classifies the window's full content width; emits only when the metrics differ.
    void setWindowWidth(double width);
    void setMetrics(const ResponsiveLayoutMetrics &metrics);

Q_SIGNALS:
    void metricsChanged();

private:
    ResponsiveLayoutMetrics m_metrics;
};

// Calls `apply` now, whenever the metrics change and whenever the appearance (light, dark, reduce motion)
// changes, for as long as `widget` lives. The usual way a widget re-reads its sizes, fonts and colours.
void followStyle(QWidget *widget, const LayoutMetricsSource &source, std::function<void()> apply);
