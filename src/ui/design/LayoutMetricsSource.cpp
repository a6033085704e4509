/*
 * Stores the metrics derived from a window's width and announces real changes to the widgets that
 * follow them. `followStyle` ties a widget's styling function to that signal and to the
 * appearance's.
 */
#include "ui/design/LayoutMetricsSource.h"

#include "ui/design/AppAppearance.h"

#include <QWidget>

LayoutMetricsSource::LayoutMetricsSource(QObject *parent)
    : LayoutMetricsSource(ResponsiveLayoutMetrics::defaultMetrics(), parent)
{
}

LayoutMetricsSource::LayoutMetricsSource(ResponsiveLayoutMetrics metrics, QObject *parent)
    : QObject(parent), m_metrics(metrics)
{
}

void LayoutMetricsSource::setWindowWidth(double width)
{
    setMetrics(ResponsiveLayoutMetrics::forWidth(width));
}

void LayoutMetricsSource::setMetrics(const ResponsiveLayoutMetrics &metrics)
{
    // Resizing within one class is silent: going from 1200 to 1500 gives equal metrics, so no
    // widget lays itself out again.
    if (metrics == m_metrics)
        return;
    m_metrics = metrics;
    Q_EMIT metricsChanged();
}

void followStyle(QWidget *widget, const LayoutMetricsSource &source, std::function<void()> apply)
{
    // This first call often happens inside the widget's constructor, so whatever `apply` uses must
    // be set up before `followStyle`.
    apply();
    QObject::connect(&source, &LayoutMetricsSource::metricsChanged, widget, apply);
    QObject::connect(&AppAppearance::shared(), &AppAppearance::changed, widget, apply);
}
