/*
 * Shows read-only text without scroll bars and reports the height its wrapped lines need.
 * heightForWidth() does the measuring for both modes. Without a label the widget fixes its own
 * height in resizeEvent(); with one it leaves the height to the surrounding layout and only places
 * the label in the margin left of the viewport. applyStyle() sets the font first, since the
 * label's position is derived from it.
 */
#include "ui/design/WrappingText.h"

#include "ui/design/AppFonts.h"
#include "ui/design/AppLabel.h"
#include "ui/design/LayoutMetricsSource.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QTextDocument>

#include <cmath>

WrappingText::WrappingText(const LayoutMetricsSource &metrics, const QString &text, AppFontStyle font,
                           AppPalette::Token color, QTextOption::WrapMode wrapMode, std::optional<Label> label,
                           QWidget *parent)
    : QTextEdit(parent)
    , m_metrics(metrics)
    , m_font(font)
    , m_color(color)
    , m_labelSpec(std::move(label))
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(wrapMode);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // Without the document's own margin the measured height is that of the text alone, and the
    // first line starts at the top edge, which the baseline shift in applyStyle() counts on.
    document()->setDocumentMargin(0);
    setPlainText(text);
    if (m_labelSpec) {
        m_label = new AppLabel(metrics, m_labelSpec->text, m_labelSpec->font, m_labelSpec->color, this);
        m_label->setWordWrap(true);
        m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // A field stands in a column of fields that gives each its height for the width.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    } else {
        // The height is not the layout's to stretch here; resizeEvent() fixes it from the width.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    followStyle(this, metrics, [this] { applyStyle(); });
}

void WrappingText::setText(const QString &text)
{
    setPlainText(text);
    updateGeometry();
}

int WrappingText::leadingWidth() const
{
    if (!m_labelSpec)
        return 0;
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    return metrics.s(m_labelSpec->columnWidth) + metrics.s(m_labelSpec->gap);
}

void WrappingText::applyStyle()
{
    setFont(AppFonts::font(m_font, m_metrics.metrics()));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, AppPalette::color(m_color));
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);
    if (m_label) {
        // The viewport margin keeps the text out of the label's column, which the label fills as a
        // child of the widget itself.
        setViewportMargins(leadingWidth(), 0, 0, 0);
        // Both first lines share a baseline: the smaller label moves down by the difference in ascent.
        const int baselineShift = QFontMetrics(font()).ascent() - QFontMetrics(m_label->font()).ascent();
        // With ascents of 14 and 11 the label moves down by 3. A label with the larger ascent
        // stays at the top, as the shift is never negative.
        m_label->setContentsMargins(0, qMax(0, baselineShift), 0, 0);
        // Comes after the font and margins, because the label's height for its column depends on
        // them.
        placeLabel();
    }
    updateGeometry();
}

void WrappingText::placeLabel()
{
    const int columnWidth = m_metrics.metrics().s(m_labelSpec->columnWidth);
    m_label->setGeometry(0, 0, columnWidth, m_label->heightForWidth(columnWidth));
}

int WrappingText::heightForWidth(int width) const
{
    // Measures a copy, so that asking about another width does not rewrap the document on screen.
    QTextDocument *measured = document()->clone();
    // A negative text width would turn wrapping off in QTextDocument, so a labelled field narrower
    // than its leading column is measured at 1 px.
    measured->setTextWidth(m_label ? qMax(1, width - leadingWidth()) : width);
    // Rounded up so that a fractional last line is not cut.
    int height = int(std::ceil(measured->size().height()));
    delete measured;
    if (m_label)
        height = qMax(height, m_label->heightForWidth(m_metrics.metrics().s(m_labelSpec->columnWidth)));
    return height;
}

QSize WrappingText::sizeHint() const
{
    const int width = QTextEdit::sizeHint().width();
    // Uses the current width once there is one; the hint of QTextEdit stands in only while the
    // width is 0.
    return {width, heightForWidth(this->width() > 0 ? this->width() : width)};
}

QSize WrappingText::minimumSizeHint() const
{
    // A labelled field may shrink to its leading column plus one pixel and to a single line, since
    // the layout asks heightForWidth() for the real height.
    if (m_label)
        return {leadingWidth() + 1, qMax(fontMetrics().height(), m_label->fontMetrics().height())};
    return {0, sizeHint().height()};
}

void WrappingText::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    if (m_label) {
        placeLabel();
        return;
    }
    const int height = heightForWidth(width());
    // Setting the height causes another resize event; the width is then unchanged, the heights
    // agree and the recursion ends.
    if (height != this->height())
        setFixedHeight(height);
}
