/*
 * Makes a text edit behave like a label: no frame, scroll bars or fill, and a height worked out
 * from its wrapped text. The constructor sets this up and hands applyStyle() to followStyle() for
 * font and colours. The size hints and resizeEvent() both take their height from heightForWidth(),
 * so the layout and the widget agree on it.
 */
#include "ui/inbox/WrappingText.h"

#include "ui/design/AppFonts.h"
#include "ui/design/LayoutMetricsSource.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

#include <cmath>

WrappingText::WrappingText(const LayoutMetricsSource &metrics, const QString &text, AppFontStyle font,
                           AppPalette::Token color, QWidget *parent)
    : QTextEdit(parent)
    , m_metrics(metrics)
    , m_font(font)
    , m_color(color)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    setPlainText(text);
    followStyle(this, metrics, [this] { applyStyle(); });
}

void WrappingText::applyStyle()
{
    setFont(AppFonts::font(m_font, m_metrics.metrics()));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, AppPalette::color(m_color));
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);
    updateGeometry();
}

int WrappingText::heightForWidth(int width) const
{
    // Measured on a copy, since setting a text width on the shown document would lay it out again
    // from a const query. The height is rounded up: 33.2 becomes 34, where truncation would clip
    // the last line.
    QTextDocument *measured = document()->clone();
    measured->setTextWidth(width);
    const int height = int(std::ceil(measured->size().height()));
    delete measured;
    return height;
}

QSize WrappingText::sizeHint() const
{
    const int width = QTextEdit::sizeHint().width();
    return {width, heightForWidth(this->width() > 0 ? this->width() : width)};
}

QSize WrappingText::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

void WrappingText::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    // setFixedHeight() resizes the widget once more; that second pass finds the heights equal,
    // which ends the recursion.
    const int height = heightForWidth(width());
    if (height != this->height())
        setFixedHeight(height);
}
