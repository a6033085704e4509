#include "ui/design/CountBadge.h"

#include "ui/design/AppLabel.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/RoundedPanel.h"

#include <QHBoxLayout>
#include <QPainter>

CountBadge::CountBadge(const LayoutMetricsSource &metrics, Look look, QWidget *parent)
    : QWidget(parent), m_metrics(metrics), m_look(look), m_label(new AppLabel(metrics, {}, look.font, look.text))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_label->setAlignment(Qt::AlignCenter);
    auto *row = new QHBoxLayout(this);
    row->addWidget(m_label);
    followStyle(this, metrics, [this] { applyStyle(); });
}

void CountBadge::setCount(int count)
{
    m_label->setText(QString::number(count));
}

void CountBadge::setText(const QString &text)
{
    m_label->setText(text);
}

QString CountBadge::text() const
{
    return m_label->text();
}

void CountBadge::setLook(const Look &look)
{
    if (look == m_look)
        return;
    m_look = look;
    applyStyle();
}

void CountBadge::applyStyle()
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    m_label->setFontSpec(m_look.font);
    m_label->setColorToken(m_look.text);
    layout()->setContentsMargins(metrics.s(7), metrics.s(3), metrics.s(7), metrics.s(3));
    update();
}

void CountBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintRoundedPanel(painter, rect(), 5, AppPalette::color(m_look.fill, m_look.fillOpacity));
}
