#include "ui/design/AppLabel.h"

#include "ui/design/AppFonts.h"
#include "ui/design/LayoutMetricsSource.h"

#include <QFontMetrics>

AppLabel::AppLabel(const LayoutMetricsSource &metrics, const QString &text, AppFontStyle font,
                   AppPalette::Token color, QWidget *parent)
    : QLabel(parent), m_metrics(metrics), m_font(font), m_color(color)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    followStyle(this, metrics, [this] { applyStyle(); });
}

void AppLabel::setFontSpec(const AppFontStyle &font)
{
    m_font = font;
    applyStyle();
}

void AppLabel::setColorToken(AppPalette::Token color, qreal opacity)
{
    m_color = color;
    m_opacity = opacity;
    m_plainColor.reset();
    applyStyle();
}

void AppLabel::setPlainColor(const QColor &color)
{
    m_plainColor = color;
    applyStyle();
}

void AppLabel::setMaximumLineCount(int lines)
{
    m_maximumLineCount = lines;
    setWordWrap(lines != 1);
    applyStyle();
}

void AppLabel::setSelectable(bool selectable)
{
    setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                       : Qt::NoTextInteraction);
    setCursor(selectable ? Qt::IBeamCursor : Qt::ArrowCursor);
}

void AppLabel::applyStyle()
{
    const QFont font = AppFonts::font(m_font, m_metrics.metrics());
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, m_plainColor.value_or(AppPalette::color(m_color, m_opacity)));
    setPalette(palette);
    if (m_maximumLineCount > 0)
        setMaximumHeight(QFontMetrics(font).lineSpacing() * m_maximumLineCount);
    else
        setMaximumHeight(QWIDGETSIZE_MAX);
}
