#pragma once

#include "ui/dashboard/DashboardSafetyState.h"
#include "ui/dashboard/OverviewMetricValues.h"

#include <QList>
#include <QWidget>

class AppLabel;
class Divider;
class ElidedText;
class LayoutMetricsSource;
class QGridLayout;
class QVBoxLayout;
class SurfaceCard;
class SymbolIcon;

// One count of the overview: a row cell beside the others, or a tile of the two-by-two grid at compact.
class OverviewMetric final : public QWidget
{
    Q_OBJECT

public:
    OverviewMetric(const LayoutMetricsSource &metrics, QWidget *parent = nullptr);

    void setValue(const OverviewMetricValue &value);
    void setForm(bool rowCell, bool showsTrailingDivider);
    QString valueText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void arrange();

    const LayoutMetricsSource &m_metrics;
    bool m_rowCell = true;
    bool m_showsTrailingDivider = true;
    SymbolIcon *m_symbol;
    AppLabel *m_label;
    AppLabel *m_value;
};

// One safety row: the connection's symbol, title and detail, stacked (side by side with the others) or
// inline (one under another at compact).
class SafetyRow final : public QWidget
{
    Q_OBJECT

public:
    SafetyRow(const LayoutMetricsSource &metrics, QWidget *parent = nullptr);

    void setRow(const DashboardSafetyRow &row);
    void setStacked(bool stacked);
    QString detailText() const;

private:
    void arrange();

    const LayoutMetricsSource &m_metrics;
    bool m_stacked = true;
    SymbolIcon *m_symbol;
    AppLabel *m_title;
    AppLabel *m_detail;
};

// The narrow column beside the dashboard's lists: the processing overview, the safety rows and the
// privacy note.
class StatusColumn final : public QWidget
{
    Q_OBJECT

public:
    explicit StatusColumn(const LayoutMetricsSource &metrics, QWidget *parent = nullptr);

    void setMetricValues(const QList<OverviewMetricValue> &values);
    void setSafetyRows(const QList<DashboardSafetyRow> &rows);
    QList<OverviewMetric *> metrics() const { return m_metrics; }
    QList<SafetyRow *> safetyRows() const { return m_safetyRows; }

private:
    void applyStyle();

    const LayoutMetricsSource &m_source;
    SurfaceCard *m_overviewCard;
    QWidget *m_overviewHeading;
    QWidget *m_metricGrid;
    QList<OverviewMetric *> m_metrics;
    QWidget *m_safetyHeading;
    SurfaceCard *m_safetyCard;
    QWidget *m_safetyGroup;
    QList<SafetyRow *> m_safetyRows;
    QList<Divider *> m_safetySeparators;
    QWidget *m_privacyNote;
};
