/*
 * Draws a push button from a look that is worked out anew from the pressed, enabled and
 * reduced-motion state whenever it is needed. Style changes set the font and shadow and ask for a
 * new layout, while press and release only move the drawn scale. Size hint and painting measure
 * the same font, symbol and gap, so the two must change together or the content no longer fits the
 * width asked for.
 */
#include "ui/design/AppButton.h"

#include "ui/design/AppAppearance.h"
#include "ui/design/AppFonts.h"
#include "ui/design/AppPrimaryButtonStyle.h"
#include "ui/design/AppSecondaryButtonStyle.h"
#include "ui/design/DropShadow.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/RoundedPanel.h"
#include "ui/design/SymbolIcons.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QVariantAnimation>

namespace {

// A design size, scaled by the layout metrics wherever it is used.
constexpr int symbolSpacing = 6;

} // namespace

AppButton::AppButton(const LayoutMetricsSource &metrics, Style style, const QString &text, QString symbolName,
                     QWidget *parent)
    : QPushButton(text, parent), m_metrics(metrics), m_style(style), m_symbolName(std::move(symbolName)),
      m_scaleAnimation(new QVariantAnimation(this))
{
    setCursor(Qt::PointingHandCursor);
    // The height stays at the size hint's, so a layout can stretch the button only sideways.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_scaleAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_scaleAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_scale = value.toReal();
        update();
    });
    connect(this, &QPushButton::pressed, this, &AppButton::pressedChanged);
    connect(this, &QPushButton::released, this, &AppButton::pressedChanged);
    // Only the primary style owns a shadow; the pointer stays null otherwise and is checked before
    // use.
    if (style == Style::primary)
        m_shadow = new DropShadow(this, {});
    followStyle(this, metrics, [this] { applyStyle(); });
}

void AppButton::setSymbolName(const QString &symbolName)
{
    m_symbolName = symbolName;
    // The symbol's width is part of the size hint, so the layout has to ask for it again.
    updateGeometry();
    update();
}

AppButtonLook AppButton::currentLook() const
{
    const AppButtonState state{.pressed = isDown(), .enabled = isEnabled(),
                               .reducesMotion = AppAppearance::shared().reducesMotion()};
    return m_style == Style::primary ? AppPrimaryButtonStyle::look(state) : AppSecondaryButtonStyle::look(state);
}

void AppButton::applyStyle()
{
    const AppButtonLook look = currentLook();
    setFont(AppFonts::font(look.font, m_metrics.metrics()));
    if (m_shadow && look.shadow) {
        m_shadow->setStyle({.color = look.shadow->color.resolved(), .opacity = 1.0, .cornerRadius = look.cornerRadius,
                            .blurRadius = look.shadow->radius, .offsetY = look.shadow->offsetY});
    }
    updateGeometry();
    update();
}

void AppButton::pressedChanged()
{
    const AppButtonLook look = currentLook();
    // Stopped first, so that a running animation cannot overwrite a scale set directly below.
    m_scaleAnimation->stop();
    if (look.animationMilliseconds == 0) {
        m_scale = look.scale;
        update();
        return;
    }
    m_scaleAnimation->setDuration(look.animationMilliseconds);
    // Starts from the scale drawn now, not from 1, so a release halfway through a press eases back
    // without a jump.
    m_scaleAnimation->setStartValue(m_scale);
    m_scaleAnimation->setEndValue(look.scale);
    m_scaleAnimation->start();
}

void AppButton::changeEvent(QEvent *event)
{
    // The look depends on the enabled state, so its font and shadow are applied again here.
    if (event->type() == QEvent::EnabledChange)
        applyStyle();
    QPushButton::changeEvent(event);
}

QSize AppButton::sizeHint() const
{
    const AppButtonLook look = currentLook();
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    const QFontMetrics fontMetrics(font());
    int contentWidth = fontMetrics.horizontalAdvance(text());
    // The symbol is a square with the font's pixel size as its side, which needs a font set in
    // pixels: Qt reports -1 for one set in points. With a 14 pixel font, 50 pixels of text, a
    // scale factor of 1 and padding 12, the width is 50 + 14 + 6 + 24 = 94.
    if (!m_symbolName.isEmpty())
        contentWidth += font().pixelSize() + (text().isEmpty() ? 0 : metrics.s(symbolSpacing));
    return {contentWidth + 2 * metrics.s(look.horizontalPadding),
            qMax(metrics.s(look.minimumHeight), fontMetrics.height())};
}

void AppButton::paintEvent(QPaintEvent *)
{
    const AppButtonLook look = currentLook();
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(look.opacity);
    const QPointF centre = QRectF(rect()).center();
    // Moving the origin to the centre and back makes the button shrink around its middle; the
    // widget's own geometry stays the same.
    painter.translate(centre);
    painter.scale(m_scale, m_scale);
    painter.translate(-centre);

    paintRoundedPanel(painter, rect(), look.cornerRadius, look.fill.resolved(), look.outline.resolved());

    const QColor foreground = look.foreground.resolved();
    const QFontMetrics fontMetrics(font());
    const int symbolSize = font().pixelSize();
    const bool hasSymbol = !m_symbolName.isEmpty();
    const int gap = hasSymbol && !text().isEmpty() ? metrics.s(symbolSpacing) : 0;
    const int contentWidth = fontMetrics.horizontalAdvance(text()) + (hasSymbol ? symbolSize + gap : 0);
    // Symbol and text are centred as one block: in a width of 120, with a 14 pixel symbol, a gap
    // of 6 and 60 pixels of text, the symbol starts at 20 and the text at 40.
    int x = (width() - contentWidth) / 2;
    if (hasSymbol) {
        const QPixmap symbol = SymbolIcons::pixmap(m_symbolName, foreground, symbolSize, devicePixelRatioF());
        painter.drawPixmap(x, (height() - symbolSize) / 2, symbol);
        x += symbolSize + gap;
    }
    painter.setPen(foreground);
    painter.setFont(font());
    painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}
