/*
 * Draws each review row and turns mouse events on its painted controls into signals, without a
 * widget per button. The layout code gives the columns, and controlRect places the three controls
 * for painting and hit testing alike, so a click lands on what is drawn. editorEvent finds the
 * control under the pointer and updates the hover, press and focus state; look reads that state
 * back when a row is painted, and rowNeedsPaint asks for the rows whose look changed. A completed
 * click goes through trigger, which checks the row and its enabled flag before it emits the task's
 * id.
 */
#include "ui/review/ReviewQueueRowDelegate.h"

#include "ui/design/AppFonts.h"
#include "ui/design/AppPalette.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/RoundedPanel.h"
#include "ui/design/StatusBadgeContent.h"
#include "ui/design/SymbolIcons.h"
#include "ui/review/ReviewQueueModel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <utility>

namespace {

QFont fontFor(const AppFontStyle &spec, const ResponsiveLayoutMetrics &metrics)
{
    return AppFonts::font(spec, metrics);
}

// Wraps `text` into at most `maxLines` lines of `width`, the last elided; gives the height used.
int drawWrapped(QPainter *painter, const QString &text, const QFont &font, const QRect &rect, int maxLines,
                bool measureOnly = false)
{
    // The layout serves only to find the line breaks. The pieces are painted afterwards with
    // drawText, so measuring and painting share the same breaks and a null painter is fine when
    // measuring.
    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    // Breaks inside a word when it does not fit on a line, so long case numbers or names without
    // spaces stay within the column.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int y = 0;
    int lines = 0;
    QList<QPair<QString, int>> drawn;
    while (lines < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(rect.width());
        QString piece = text.mid(line.textStart(), line.textLength());
        ++lines;
        // When text remains after the last permitted line, everything from that line's start is
        // elided, not just the part that fitted. Otherwise the piece would fit the width and show
        // no ellipsis.
        if (lines == maxLines && line.textStart() + line.textLength() < text.size())
            piece = metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, rect.width());
        drawn.append({piece, y});
        y += metrics.lineSpacing();
    }
    layout.endLayout();
    if (!measureOnly) {
        painter->setFont(font);
        for (const auto &[piece, top] : drawn)
            painter->drawText(QRect(rect.left(), rect.top() + top, rect.width(), metrics.lineSpacing()),
                              Qt::AlignLeft | Qt::AlignTop, piece.trimmed());
    }
    // Empty text still counts as one line, so what follows it keeps its distance.
    return qMax(y, metrics.lineSpacing());
}

} // namespace

ReviewQueueRowDelegate::ReviewQueueRowDelegate(const LayoutMetricsSource &metrics, const ReviewQueueModel &model,
                                               QObject *parent)
    : QStyledItemDelegate(parent)
    , m_metrics(metrics)
    , m_model(model)
{
}

int ReviewQueueRowDelegate::buttonHeight() const
{
    return m_metrics.metrics().s(28);
}

int ReviewQueueRowDelegate::linkHeight() const
{
    // Must use the same font as the link drawn in paint, or its rectangle and the row height no
    // longer fit the text.
    return QFontMetrics(fontFor(AppFontStyle::scaled(11, AppFontWeight::semibold), m_metrics.metrics())).height();
}

QRect ReviewQueueRowDelegate::contentRect(const QRect &rowRect) const
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    // Only the top and bottom are inset; columnSpans already includes the horizontal padding.
    // sizeHint adds the same 14×s twice to the height.
    return rowRect.adjusted(0, metrics.s(14), 0, -metrics.s(14));
}

QRect ReviewQueueRowDelegate::controlRect(const QRect &rowRect, Control control) const
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    // The spans start at 0 for the row's left edge, so the row's own left is added to reach view
    // coordinates, which mouse positions are compared with.
    const auto spans = ReviewQueueLayout::columnSpans(metrics, rowRect.width());
    const QRect content = contentRect(rowRect);
    const QRect column(rowRect.left() + spans[ReviewQueueLayout::actions].x, content.top(),
                       spans[ReviewQueueLayout::actions].width, content.height());
    const ReviewQueueLayout::ActionRects rects =
        ReviewQueueLayout::actionRects(metrics, column, buttonHeight(), linkHeight());
    switch (control) {
    case Control::primary:
        return rects.primary;
    case Control::ignore:
        return rects.ignore;
    case Control::link:
        return rects.link;
    }
    Q_UNREACHABLE();
}

QSize ReviewQueueRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    // A view narrower than the table's minimum still gets rows of the minimum width, matching the
    // columns, which do not shrink below it either.
    const int width = qMax(option.rect.width(), ReviewQueueLayout::minimumTableWidth(metrics));
    const auto spans = ReviewQueueLayout::columnSpans(metrics, width);
    const ReviewQueueRow &row = m_model.row(index.row());
    // When measuring, drawWrapped reads only the width of this rectangle; its height has no
    // effect.
    const QRect caseRect(0, 0, spans[ReviewQueueLayout::caseColumn].width, 10000);
    const QFont caption = fontFor(AppFontStyle::style(AppTextStyle::caption), metrics);
    // Fonts, line limits and gaps here repeat those in paint and must change together with them,
    // or rows clip their text or leave empty space. The court name counts as a single caption line
    // because paint gives it just one.
    int caseHeight = drawWrapped(nullptr, row.texts.caseNumber, fontFor(AppFontStyle::scaled(14, AppFontWeight::semibold), metrics),
                                 caseRect, 2, true)
                     + metrics.s(5) + QFontMetrics(caption).lineSpacing();
    if (row.texts.parties)
        caseHeight += metrics.s(5) + drawWrapped(nullptr, *row.texts.parties, caption, caseRect, 2, true);
    // Leaves out the warning symbol and the gap after it, as paint does, so the reason wraps at
    // the same places in both.
    const int reasonWidth = spans[ReviewQueueLayout::reason].width - metrics.t(14) - metrics.s(8);
    const int reasonHeight = drawWrapped(nullptr, row.texts.reason, fontFor(AppFontStyle::scaled(15, AppFontWeight::medium), metrics),
                                         QRect(0, 0, reasonWidth, 10000), 3, true);
    const int actionHeight = 2 * buttonHeight() + 2 * metrics.s(6) + linkHeight();
    // The tallest of the case, reason and action columns sets the height. With s(n) = n and a link
    // 15 high, the actions need 56 + 12 + 15 = 83, so a row is at least 111 high.
    return {width, qMax(caseHeight, qMax(reasonHeight, actionHeight)) + 2 * metrics.s(14)};
}

void ReviewQueueRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    const ReviewQueueRow &row = m_model.row(index.row());
    const QRect rowRect = option.rect;
    const QRect content = contentRect(rowRect);
    const auto spans = ReviewQueueLayout::columnSpans(metrics, rowRect.width());
    const auto column = [&](ReviewQueueLayout::Column which) {
        return QRect(rowRect.left() + spans[which].x, content.top(), spans[which].width, content.height());
    };
    // The view hands the same painter from row to row, so pen, font and render hints are put back
    // at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // Status badge.
    const StatusBadgeContent badge = statusBadgeContent(row.status);
    const QFont badgeFont = fontFor(AppFontStyle::scaled(11, AppFontWeight::semibold), metrics);
    const QFontMetrics badgeMetrics(badgeFont);
    const int symbolSize = metrics.t(11);
    // Padding on both sides, symbol, gap and text, but never wider than the column. With s(n) = n,
    // an 11 wide symbol and 40 of text this gives 16 + 11 + 4 + 40 = 71.
    const int badgeWidth = qMin(column(ReviewQueueLayout::status).width(),
                                metrics.s(8) * 2 + symbolSize + metrics.s(4) + badgeMetrics.horizontalAdvance(badge.text));
    const QRect badgeRect(column(ReviewQueueLayout::status).topLeft(),
                          QSize(badgeWidth, badgeMetrics.height() + 2 * metrics.s(5)));
    paintRoundedPanel(*painter, badgeRect, 6, AppPalette::color(badge.tint, 0.08), AppPalette::color(badge.tint, 0.16));
    // The pixmap is asked for at the device's pixel ratio so symbols stay sharp on high-density
    // screens.
    const QPixmap badgeSymbol = SymbolIcons::pixmap(badge.symbol, badge.tint, symbolSize, painter->device()->devicePixelRatioF());
    painter->drawPixmap(badgeRect.left() + metrics.s(8), badgeRect.center().y() - symbolSize / 2, badgeSymbol);
    painter->setFont(badgeFont);
    painter->setPen(AppPalette::color(badge.tint));
    painter->drawText(badgeRect.adjusted(metrics.s(8) + symbolSize + metrics.s(4), 0, -metrics.s(4), 0),
                      Qt::AlignLeft | Qt::AlignVCenter, badge.text);

    // Case.
    QRect caseRect = column(ReviewQueueLayout::caseColumn);
    painter->setPen(AppPalette::color(AppPalette::textPrimary));
    int used = drawWrapped(painter, row.texts.caseNumber, fontFor(AppFontStyle::scaled(14, AppFontWeight::semibold), metrics),
                           caseRect, 2);
    // setTop leaves the bottom edge where it is, so the rectangle shrinks to the space below the
    // lines just drawn.
    caseRect.setTop(caseRect.top() + used + metrics.s(5));
    const QFont caption = fontFor(AppFontStyle::style(AppTextStyle::caption), metrics);
    painter->setPen(AppPalette::color(AppPalette::textSecondary));
    used = drawWrapped(painter, row.texts.courtName, caption, caseRect, 1);
    // A task without parties gets no third block, and sizeHint then adds no height for it.
    if (row.texts.parties) {
        caseRect.setTop(caseRect.top() + used + metrics.s(5));
        painter->setPen(AppPalette::color(AppPalette::informational));
        drawWrapped(painter, *row.texts.parties, caption, caseRect, 2);
    }

    // Stop reason.
    const QRect reasonRect = column(ReviewQueueLayout::reason);
    const int warningSize = metrics.t(14);
    painter->drawPixmap(reasonRect.left(), reasonRect.top() + metrics.s(2),
                        SymbolIcons::pixmap(QStringLiteral("exclamationmark.triangle.fill"), AppPalette::negative,
                                            warningSize, painter->device()->devicePixelRatioF()));
    painter->setPen(AppPalette::color(AppPalette::textPrimary));
    drawWrapped(painter, row.texts.reason, fontFor(AppFontStyle::scaled(15, AppFontWeight::medium), metrics),
                reasonRect.adjusted(warningSize + metrics.s(8), 0, 0, 0), 3);

    // Received.
    const ReviewQueueLayout::ColumnWidths widths = ReviewQueueLayout::columnWidths(metrics);
    // Set from the breakpoint's own size rather than through metrics.t; the elision below measures
    // with this same painter font.
    painter->setFont(AppFonts::font(widths.receivedFontSize, AppFontWeight::medium));
    painter->setPen(AppPalette::color(AppPalette::textSecondary));
    const QRect receivedRect = column(ReviewQueueLayout::received);
    painter->drawText(receivedRect, Qt::AlignRight | Qt::AlignTop,
                      QFontMetrics(painter->font()).elidedText(row.texts.receivedAt, Qt::ElideRight, receivedRect.width()));

    // Actions.
    const bool rowHasFocus = (option.state & QStyle::State_HasFocus) != 0;
    const QRect primaryRect = controlRect(rowRect, Control::primary);
    const QRect ignoreRect = controlRect(rowRect, Control::ignore);
    const QRect linkRect = controlRect(rowRect, Control::link);
    paintButton(*painter, primaryRect, row.primary.title, row.primary.symbol, true,
                look(index.row(), Control::primary, rowHasFocus, row.buttonsEnabled), row.showsProgress);
    paintButton(*painter, ignoreRect, ReviewQueueRules::finalIgnoreTitle(), QStringLiteral("eye.slash"), false,
                look(index.row(), Control::ignore, rowHasFocus, row.buttonsEnabled), false);
    // The link passes true instead of the row's flag: the full message stays readable while an
    // action or reindexing blocks the buttons, as trigger also allows.
    const ControlLook linkLook = look(index.row(), Control::link, rowHasFocus, true);
    QFont linkFont = fontFor(AppFontStyle::scaled(11, AppFontWeight::semibold), metrics);
    linkFont.setUnderline(linkLook.hovered);
    painter->setFont(linkFont);
    painter->setPen(AppPalette::color(AppPalette::informational, linkLook.pressed ? 0.6 : 1.0));
    painter->drawText(linkRect, Qt::AlignCenter, ReviewQueueRules::showFullMessageTitle());
    if (linkLook.focused) {
        // The link's rectangle spans the whole column, so the ring is sized from the text, with 4
        // pixels to each side.
        const int textWidth = QFontMetrics(linkFont).horizontalAdvance(ReviewQueueRules::showFullMessageTitle());
        paintFocusRing(*painter, QRect(linkRect.center().x() - textWidth / 2 - 4, linkRect.top(), textWidth + 8,
                                       linkRect.height()));
    }

    // Every row but the last ends in a divider.
    if (index.row() + 1 < m_model.rowCount())
        painter->fillRect(QRect(rowRect.left(), rowRect.bottom(), rowRect.width(), 1),
                          AppPalette::color(AppPalette::border, 0.8));
    painter->restore();
}

void ReviewQueueRowDelegate::paintButton(QPainter &painter, const QRect &rect, const QString &title,
                                         const QString &symbol, bool prominent, const ControlLook &look,
                                         bool showsProgress) const
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    painter.save();
    // Fades everything painted until the restore, the spinner included, when the row's buttons are
    // blocked.
    painter.setOpacity(look.enabled ? 1.0 : 0.46);
    // A disabled button shows neither press nor hover, even though the pointer state is still
    // tracked for it.
    const bool pressed = look.enabled && look.pressed;
    const bool hovered = look.enabled && look.hovered;
    const QColor foreground = prominent ? QColor(Qt::white) : AppPalette::color(AppPalette::brand);
    if (prominent) {
        const qreal fill = pressed ? 0.86 : 1.0;
        paintRoundedPanel(painter, rect, 6, AppPalette::color(AppPalette::accentStrong, fill), QColor(255, 255, 255, 28));
        // The light veil goes over the filled panel only while hovering; a press shows through the
        // weaker fill instead.
        if (hovered && !pressed)
            paintRoundedPanel(painter, rect, 6, QColor(255, 255, 255, 26), Qt::transparent);
    } else {
        paintRoundedPanel(painter, rect, 6,
                          AppPalette::color(pressed ? AppPalette::accentSoft : hovered ? AppPalette::inputFill : AppPalette::surface),
                          AppPalette::color(pressed || hovered ? AppPalette::strongBorder : AppPalette::border));
    }
    if (look.focused)
        paintFocusRing(painter, rect);
    // The spinner takes the place of symbol and title, and this branch needs its own restore
    // because it returns early.
    if (showsProgress) {
        // At most 14 wide and at least 4 clear of the top and bottom: a button 28 high gives
        // min(20, 14) = 14.
        const int side = qMin(rect.height() - 8, 14);
        const QRect circle(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
        painter.setPen(QPen(foreground, 2, Qt::SolidLine, Qt::RoundCap));
        // drawArc counts in sixteenths of a degree, so m_spinnerAngle is in degrees and the arc
        // covers 270 of 360, leaving the gap that makes the turning visible.
        painter.drawArc(circle, m_spinnerAngle * 16, 270 * 16);
        painter.restore();
        return;
    }
    const QFont font = AppFonts::font(metrics.t(13), AppFontWeight::medium);
    const QFontMetrics fontMetrics(font);
    const int symbolSize = metrics.t(12);
    const int gap = metrics.s(5);
    // Room for the title after symbol, gap and side margins: a button 150 wide with s(n) = t(n) =
    // n leaves 150 - 12 - 5 - 12 = 121.
    const QString text = fontMetrics.elidedText(title, Qt::ElideRight, rect.width() - symbolSize - gap - metrics.s(12));
    const int contentWidth = symbolSize + gap + fontMetrics.horizontalAdvance(text);
    // Symbol and title are centred as one block, measured after eliding so a shortened title stays
    // centred too.
    const int left = rect.center().x() - contentWidth / 2;
    painter.drawPixmap(left, rect.center().y() - symbolSize / 2,
                       SymbolIcons::pixmap(symbol, foreground, symbolSize, painter.device()->devicePixelRatioF()));
    painter.setFont(font);
    painter.setPen(foreground);
    painter.drawText(QRect(left + symbolSize + gap, rect.top(), rect.width(), rect.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.restore();
}

void ReviewQueueRowDelegate::paintFocusRing(QPainter &painter, const QRect &rect) const
{
    painter.save();
    // Undoes the fading set by paintButton, so the ring around a disabled button is as clear as
    // elsewhere.
    painter.setOpacity(1.0);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(AppPalette::color(AppPalette::accent, 0.8), 2));
    // Drawn 2 pixels outside the control, in the spacing around it, so it does not cover the
    // button's border.
    painter.drawRoundedRect(QRectF(rect).adjusted(-2, -2, 2, 2), 8, 8);
    painter.restore();
}

ReviewQueueRowDelegate::ControlLook ReviewQueueRowDelegate::look(int row, Control control, bool rowHasFocus,
                                                                 bool enabled) const
{
    const ControlAt here{row, control};
    // Pressed needs the pointer to be still over the control: dragging off it shows it released,
    // and coming back shows it pressed again, matching which release counts as a click.
    return {.enabled = enabled,
            .hovered = m_hover == here,
            .pressed = m_pressed == here && m_hover == here,
            .focused = rowHasFocus && m_focusedControl == control};
}

std::optional<ReviewQueueRowDelegate::ControlAt> ReviewQueueRowDelegate::controlAt(const QRect &rowRect, int row,
                                                                                   const QPoint &point) const
{
    // The controls are stacked with spacing between them, so at most one contains the point; the
    // gaps give none.
    for (const Control control : {Control::primary, Control::ignore, Control::link}) {
        if (controlRect(rowRect, control).contains(point))
            return ControlAt{row, control};
    }
    return std::nullopt;
}

void ReviewQueueRowDelegate::setHover(std::optional<ControlAt> hover)
{
    // Mouse moves within one control end here and cause no repaint.
    if (hover == m_hover)
        return;
    // The new state is stored before the signals, so a repaint they cause already sees it. Moving
    // from one button to another in the same row asks for that row once; moving to another row
    // asks for both.
    const std::optional<ControlAt> previous = std::exchange(m_hover, hover);
    if (previous)
        Q_EMIT rowNeedsPaint(previous->row);
    if (m_hover && (!previous || previous->row != m_hover->row))
        Q_EMIT rowNeedsPaint(m_hover->row);
}

void ReviewQueueRowDelegate::clearHover()
{
    setHover(std::nullopt);
    // Dropping the press as well means that a later release finds nothing pressed and triggers no
    // action.
    if (const std::optional<ControlAt> pressed = std::exchange(m_pressed, std::nullopt))
        Q_EMIT rowNeedsPaint(pressed->row);
}

bool ReviewQueueRowDelegate::trigger(int row, Control control)
{
    // The row number may be out of date or -1 for no row, so it is checked before the model is
    // indexed. The result tells whether a signal went out.
    if (row < 0 || row >= m_model.rowCount())
        return false;
    const ReviewQueueRow &shown = m_model.row(row);
    switch (control) {
    case Control::link:
        Q_EMIT showFullMessageClicked(shown.taskID);
        return true;
    case Control::primary:
        if (!shown.buttonsEnabled)
            return false;
        Q_EMIT primaryClicked(shown.taskID);
        return true;
    case Control::ignore:
        if (!shown.buttonsEnabled)
            return false;
        Q_EMIT ignoreClicked(shown.taskID);
        return true;
    }
    Q_UNREACHABLE();
}

bool ReviewQueueRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                         const QModelIndex &index)
{
    // Hover follows the moves and clicks of any mouse button, but only the left one can press or
    // trigger. Returning false leaves the event to the view's own handling.
    if (!index.isValid())
        return false;
    const auto type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const std::optional<ControlAt> under = controlAt(option.rect, index.row(), mouse->position().toPoint());
    setHover(under);
    if (type == QEvent::MouseMove || mouse->button() != Qt::LeftButton)
        return false;
    if (type == QEvent::MouseButtonPress) {
        // A press beside the controls clears any earlier press but leaves m_focusedControl as it
        // was, so keyboard focus keeps its place.
        m_pressed = under;
        if (under) {
            m_focusedControl = under->control;
            Q_EMIT rowNeedsPaint(index.row());
        }
        return false; // the view still makes the row current
    }
    // Cleared on each left release, whether or not it becomes a click, so that no press carries
    // over to the next one.
    const std::optional<ControlAt> pressed = std::exchange(m_pressed, std::nullopt);
    if (pressed)
        Q_EMIT rowNeedsPaint(pressed->row);
    // Row and control must both match: pressing the primary button in row 3 and releasing over the
    // one in row 4 does nothing.
    if (!under || pressed != under)
        return false;
    return trigger(index.row(), under->control);
}
