/*
 * Draws one tinted symbol centred in the widget. The setters only store state and schedule a
 * repaint; the colour is worked out and the pixmap fetched while painting.
 */
#include "ui/design/SymbolIcon.h"

#include "ui/design/AppAppearance.h"
#include "ui/design/SymbolIcons.h"

#include <QPainter>

SymbolIcon::SymbolIcon(QString symbolName, AppPalette::Token tint, int pixelSize, QWidget *parent)
    : QWidget(parent), m_symbolName(std::move(symbolName)), m_tint(tint), m_pixelSize(pixelSize)
{
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&AppAppearance::shared(), &AppAppearance::changed, this, qOverload<>(&QWidget::update));
}

void SymbolIcon::setSymbolName(const QString &symbolName)
{
    if (symbolName == m_symbolName)
        return;
    m_symbolName = symbolName;
    update();
}

void SymbolIcon::setTint(AppPalette::Token tint, qreal opacity)
{
    m_tint = tint;
    m_opacity = opacity;
    // An explicit colour would win over the token in currentColor, so it has to go for the new
    // tint to show.
    m_color.reset();
    update();
}

void SymbolIcon::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void SymbolIcon::setPixelSize(int pixelSize)
{
    if (pixelSize == m_pixelSize)
        return;
    m_pixelSize = pixelSize;
    // The size hint follows the pixel size, so layouts must be told to ask again.
    updateGeometry();
    update();
}

QSize SymbolIcon::sizeHint() const
{
    return {m_pixelSize, m_pixelSize};
}

QColor SymbolIcon::currentColor() const
{
    return m_color.value_or(AppPalette::color(m_tint, m_opacity));
}

void SymbolIcon::paintEvent(QPaintEvent *)
{
    const QPixmap symbol = SymbolIcons::pixmap(m_symbolName, currentColor(), m_pixelSize, devicePixelRatioF());
    if (symbol.isNull())
        return;
    QPainter painter(this);
    // A 16-pixel symbol in a 24-pixel widget starts at 4; in a smaller widget the origin turns
    // negative and the edges are cropped.
    const QPoint origin((width() - m_pixelSize) / 2, (height() - m_pixelSize) / 2);
    painter.drawPixmap(origin, symbol);
}
