/*
 * Shows a short text, with an optional leading symbol, on a rounded panel it paints itself. The
 * look is one value: applyStyle pushes it to the label, symbol and layout, while paintEvent reads
 * the fill and outline from it directly.
 */
#include "ui/design/Badge.h"

#include "ui/design/AppLabel.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/RoundedPanel.h"
#include "ui/design/SymbolIcon.h"

#include <QHBoxLayout>
#include <QPainter>

Badge::Badge(const LayoutMetricsSource &metrics, Look look, QWidget *parent)
    : QWidget(parent), m_metrics(metrics), m_look(look), m_label(new AppLabel(metrics, {}, look.font, look.text))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    // applyStyle is handed over as a callback, so sizes and colours can be applied again when the
    // style changes.
    followStyle(this, metrics, [this] { applyStyle(); });
}

void Badge::setCount(int count)
{
    m_label->setText(QString::number(count));
}

void Badge::setText(const QString &text)
{
    m_label->setText(text);
}

QString Badge::text() const
{
    return m_label->text();
}

void Badge::setSymbolName(const QString &symbolName)
{
    // The icon is made on first need and afterwards only hidden by an empty name, never removed.
    if (!m_symbol) {
        if (symbolName.isEmpty())
            return;
        m_symbol = new SymbolIcon;
        // The cast holds because the constructor installs a QHBoxLayout. Position 0 puts the icon
        // before the label.
        static_cast<QHBoxLayout *>(layout())->insertWidget(0, m_symbol, 0, Qt::AlignVCenter);
        // A new icon has missed earlier styling, so it needs its tint and size now.
        applyStyle();
    }
    m_symbol->setSymbolName(symbolName);
    m_symbol->setVisible(!symbolName.isEmpty());
}

void Badge::setLook(const Look &look)
{
    if (look == m_look)
        return;
    m_look = look;
    applyStyle();
}

void Badge::applyStyle()
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    m_label->setFontSpec(m_look.font);
    m_label->setAlignment(m_look.textAlignment);
    m_label->setColorToken(m_look.text);
    if (m_symbol) {
        m_symbol->setTint(m_look.text);
        m_symbol->setPixelSize(metrics.t(m_look.symbolSize));
    }
    layout()->setSpacing(metrics.s(m_look.symbolGap));
    layout()->setContentsMargins(metrics.s(m_look.horizontalPadding), metrics.s(m_look.verticalPadding),
                                 metrics.s(m_look.horizontalPadding), metrics.s(m_look.verticalPadding));
    // Fill and outline belong to no child widget, so the badge must repaint itself.
    update();
}

void Badge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    std::optional<QColor> outline;
    if (m_look.outlineOpacity)
        outline = AppPalette::color(m_look.fill, *m_look.outlineOpacity);
    paintRoundedPanel(painter, rect(), m_look.cornerRadius, AppPalette::color(m_look.fill, m_look.fillOpacity), outline);
}
