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

    // Laid out by hand: a box layout measures a wrapped label at its narrowest and keeps that height.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyStyle();
    void placeLabels();
    int labelWidth() const;
    int valueWidth(int width) const;

    const LayoutMetricsSource &m_metrics;
    AppLabel *m_label;
    AppLabel *m_value;
};
