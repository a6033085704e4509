#include "ui/design/DetailField.h"

#include "ui/design/AppLabel.h"
#include "ui/design/LayoutMetricsSource.h"

#include <QFontMetrics>
#include <QHBoxLayout>

DetailField::DetailField(const LayoutMetricsSource &metrics, const QString &label, const QString &value,
                         QWidget *parent)
    : QWidget(parent), m_metrics(metrics),
      m_label(new AppLabel(metrics, label, AppFontSpec::scaled(12, AppFontWeight::medium), AppPalette::textSecondary)),
      m_value(new AppLabel(metrics, value, AppFontSpec::scaled(14), AppPalette::textPrimary))
{
    m_label->setObjectName(QStringLiteral("detailFieldLabel"));
    m_value->setObjectName(QStringLiteral("detailFieldValue"));
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_value->setWordWrap(true);
    m_value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_value->setSelectable(true);
    m_value->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_label, 0, Qt::AlignTop);
    row->addWidget(m_value, 1, Qt::AlignTop);
    followStyle(this, metrics, [this] { applyStyle(); });
}

void DetailField::setValue(const QString &value)
{
    m_value->setText(value);
}

void DetailField::applyStyle()
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    m_label->setFixedWidth(metrics.s(66));
    layout()->setSpacing(metrics.s(12));
    // Both first lines share a baseline: the smaller label moves down by the difference in ascent.
    const int baselineShift = QFontMetrics(m_value->font()).ascent() - QFontMetrics(m_label->font()).ascent();
    m_label->setContentsMargins(0, qMax(0, baselineShift), 0, 0);
}
