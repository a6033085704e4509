#pragma once

#include <QWidget>

class AppLabel;
class LayoutMetricsSource;

// One label and value line: the label (12×t medium) in a 66×s column, the value (14×t) selectable so it
// can be copied; both wrap, neither is limited in lines.
class DetailField final : public QWidget
{
    Q_OBJECT

public:
    DetailField(const LayoutMetricsSource &metrics, const QString &label, const QString &value,
                QWidget *parent = nullptr);

    void setValue(const QString &value);
    AppLabel *labelWidget() const { return m_label; }
    AppLabel *valueWidget() const { return m_value; }

private:
    void applyStyle();

    const LayoutMetricsSource &m_metrics;
    AppLabel *m_label;
    AppLabel *m_value;
};
