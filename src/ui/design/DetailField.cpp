#include "ui/design/DetailField.h"

#include "ui/design/AppLabel.h"
#include "ui/design/LayoutMetricsSource.h"

#include <QFontMetrics>
#include <QResizeEvent>

DetailField::DetailField(const LayoutMetricsSource &metrics, const QString &label, const QString &value,
                         QWidget *parent)
    : QWidget(parent), m_metrics(metrics),
      m_label(new AppLabel(metrics, label, AppFontStyle::scaled(12, AppFontWeight::medium), AppPalette::textSecondary,
                           this)),
      m_value(new AppLabel(metrics, value, AppFontStyle::scaled(14), AppPalette::textPrimary, this))
{
    m_label->setObjectName(QStringLiteral("detailFieldLabel"));
    m_value->setObjectName(QStringLiteral("detailFieldValue"));
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_value->setWordWrap(true);
    m_value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_value->setSelectable(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    followStyle(this, metrics, [this] { applyStyle(); });
}

void DetailField::setValue(const QString &value)
{
    m_value->setText(value);
    updateGeometry();
}

int DetailField::labelWidth() const
{
    return m_metrics.metrics().s(66);
}

int DetailField::valueWidth(int width) const
{
    return qMax(1, width - labelWidth() - m_metrics.metrics().s(12));
}

int DetailField::heightForWidth(int width) const
{
    return qMax(m_label->heightForWidth(labelWidth()), m_value->heightForWidth(valueWidth(width)));
}

QSize DetailField::sizeHint() const
{
    const int width = labelWidth() + m_metrics.metrics().s(12) + m_value->sizeHint().width();
    return {width, heightForWidth(width)};
}

QSize DetailField::minimumSizeHint() const
{
    const int minimumWidth = labelWidth() + m_metrics.metrics().s(12) + 1;
    return {minimumWidth, qMax(m_label->fontMetrics().height(), m_value->fontMetrics().height())};
}

void DetailField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeLabels();
}

void DetailField::placeLabels()
{
    m_label->setGeometry(0, 0, labelWidth(), m_label->heightForWidth(labelWidth()));
    const int valueX = labelWidth() + m_metrics.metrics().s(12);
    m_value->setGeometry(valueX, 0, valueWidth(width()), m_value->heightForWidth(valueWidth(width())));
}

void DetailField::applyStyle()
{
    // Both first lines share a baseline: the smaller label moves down by the difference in ascent.
    const int baselineShift = QFontMetrics(m_value->font()).ascent() - QFontMetrics(m_label->font()).ascent();
    m_label->setContentsMargins(0, qMax(0, baselineShift), 0, 0);
    updateGeometry();
    placeLabels();
}
