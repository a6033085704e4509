/*
 * Shows plain text in a design font and colour, and draws the lines itself when their number is
 * limited. The setters store their value and, where font, colour or height depend on it, call
 * applyStyle(), which works all three out again from the fields and the current metrics.
 * paintEvent() then reads the widget's font and palette, so a change must pass through
 * applyStyle() to be seen.
 */
#include "ui/design/AppLabel.h"

#include "ui/design/AppFonts.h"
#include "ui/design/LayoutMetricsSource.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

AppLabel::AppLabel(const LayoutMetricsSource &metrics, const QString &text, AppFontStyle font,
                   AppPalette::Token color, QWidget *parent)
    : QLabel(parent), m_metrics(metrics), m_font(font), m_color(color)
{
    // Set before the text, so that QLabel does not guess from the content that it is rich text.
    // The label keeps a reference to metrics, which must outlive it.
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
    // applyStyle() prefers a plain colour over the token, so the token shows only once the plain
    // colour is dropped.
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
    // Only a limit of exactly 1 turns wrapping off; 0, for no limit, turns it on.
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
    // With a line spacing of 18, a limit of 2 caps the height at 36. The else branch lifts an
    // earlier cap when the limit goes back to 0.
    if (m_maximumLineCount > 0)
        setMaximumHeight(QFontMetrics(font).lineSpacing() * m_maximumLineCount);
    else
        setMaximumHeight(QWIDGETSIZE_MAX);
}

void AppLabel::setElideMode(Qt::TextElideMode mode)
{
    m_elideMode = mode;
    // A repaint is enough, since neither the height cap nor the size hints use the elide mode.
    update();
}

QSize AppLabel::minimumSizeHint() const
{
    // One elided line may shrink to its ellipsis.
    if (m_maximumLineCount != 1)
        return QLabel::minimumSizeHint();
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    return {metrics.horizontalAdvance(QStringLiteral("…")) + margins.left() + margins.right(),
            metrics.height() + margins.top() + margins.bottom()};
}

void AppLabel::paintEvent(QPaintEvent *event)
{
    if (m_maximumLineCount <= 0) {
        QLabel::paintEvent(event);
        return;
    }
    // QLabel clips a limited label's last line without a mark; draw the lines here and end the last one
    // in "…" when the text goes on.
    const QRect area = contentsRect();
    const QFontMetrics metrics(font());
    QStringList lines;
    // A line break in the text starts a new line here too.
    QString shown = text();
    // QTextLayout breaks at a line separator but not at a newline. One character replaces one, so
    // the positions it reports still fit the string.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    // With a limit of 3, a height of 40 and a spacing of 18, 40 / 18 gives 2 lines. A height of 10
    // gives 0, which is raised to 1 so that something is drawn.
    const int fitting = std::max(1, std::min(m_maximumLineCount, area.height() / std::max(1, metrics.lineSpacing())));
    if (fitting == 1) {
        // One line is the whole text, elided: no line breaking to lay out.
        lines << metrics.elidedText(shown.simplified(), m_elideMode, area.width());
    } else {
        QTextLayout layout(shown, font());
        QTextOption option(alignment());
        option.setWrapMode(wordWrap() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(area.width());
            // The last line gets all the remaining text, not just the part laid out on it;
            // otherwise elidedText() would see a line that fits and add no "…".
            if (lines.size() == fitting - 1) {
                lines << metrics.elidedText(shown.mid(line.textStart()).simplified(), m_elideMode, area.width());
                break;
            }
            // Trimming removes the white space left at the break, which would push centred or
            // right-aligned lines off.
            lines << shown.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }

    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    const int blockHeight = int(lines.size()) * metrics.lineSpacing();
    int top = area.top();
    // Two lines of 18 in an area of 60 start (60 - 36) / 2 = 12 below its top. Other vertical
    // alignments start at the top.
    if (alignment() & Qt::AlignVCenter)
        top += (area.height() - blockHeight) / 2;
    else if (alignment() & Qt::AlignBottom)
        top += area.height() - blockHeight;
    for (const QString &line : std::as_const(lines)) {
        const QRect lineRect(area.left(), top, area.width(), metrics.lineSpacing());
        painter.drawText(lineRect, int(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, line);
        top += metrics.lineSpacing();
    }
}
