/*
 * Paints a whole row by hand from the task that the model finds for it, not from the model's data
 * roles. columns() splits the row's width into five cells, and the table header calls it too, so
 * titles and cells line up. paint() walks the cells from left to right, drawing four elided texts
 * and then the status badge. Lengths and fonts come from the layout metrics on each call, so
 * nothing is cached between paints.
 */
#include "ui/dashboard/RecentDeliveryRowDelegate.h"

#include "ui/dashboard/DeliveryTaskTexts.h"
#include "ui/dashboard/RecentDeliveriesModel.h"
#include "ui/design/AppFonts.h"
#include "ui/design/AppPalette.h"
#include "ui/design/DeliveryTaskLabels.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/RoundedPanel.h"
#include "ui/design/StatusBadgeContent.h"
#include "ui/design/SymbolIcons.h"

#include <QPainter>

namespace {

void drawText(QPainter &painter, const QRect &cell, const QString &text, const QFont &font, AppPalette::Token color)
{
    // The font must be set before the text is shortened, because the painter's fontMetrics()
    // measures with its current font.
    painter.setFont(font);
    painter.setPen(AppPalette::color(color));
    const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, cell.width());
    painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

// The status badge, drawn as the design's StatusBadge draws itself.
void drawBadge(QPainter &painter, const QRect &cell, const StatusBadgeContent &badge,
               const ResponsiveLayoutMetrics &metrics)
{
    const QFont font = AppFonts::font(AppFontStyle::scaled(11, AppFontWeight::semibold), metrics);
    const QFontMetrics fontMetrics(font);
    const int symbolSide = metrics.t(11);
    const int gap = metrics.s(4);
    // Padding, symbol, gap and text in a row. With unscaled metrics and a text 40 wide this is 16
    // + 11 + 4 + 40 = 71. A text 110 wide needs 141; in a cell of 126 the box is cut to 126, which
    // leaves 95 for the elided text.
    const int width = metrics.s(8) * 2 + symbolSide + gap + fontMetrics.horizontalAdvance(badge.text);
    const int height = fontMetrics.height() + metrics.s(5) * 2;
    const QRect box(cell.left(), cell.center().y() - height / 2, std::min(width, cell.width()), height);
    paintRoundedPanel(painter, box, 6, AppPalette::color(badge.tint, 0.08), AppPalette::color(badge.tint, 0.16));
    const QColor tint = AppPalette::color(badge.tint);
    // The pixmap is requested for the painted device's pixel ratio, so that it stays sharp on a
    // high-density screen.
    painter.drawPixmap(box.left() + metrics.s(8), box.center().y() - symbolSide / 2,
                       SymbolIcons::pixmap(badge.symbol, tint, symbolSide, painter.device()->devicePixelRatioF()));
    painter.setFont(font);
    painter.setPen(tint);
    const QRect textBox(box.left() + metrics.s(8) + symbolSide + gap, box.top(),
                        box.width() - metrics.s(8) * 2 - symbolSide - gap, box.height());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fontMetrics.elidedText(badge.text, Qt::ElideRight, textBox.width()));
}

} // namespace

RecentDeliveryRowDelegate::RecentDeliveryRowDelegate(const LayoutMetricsSource &metrics, QObject *parent)
    : QStyledItemDelegate(parent), m_metrics(metrics)
{
}

QStringList RecentDeliveryRowDelegate::columnTitles()
{
    return {QStringLiteral("收到时间"), QStringLiteral("案号"), QStringLiteral("法院"), QStringLiteral("文书"),
            QStringLiteral("状态")};
}

RecentDeliveryRowDelegate::Columns RecentDeliveryRowDelegate::columns(const LayoutMetricsSource &source, int rowWidth)
{
    const ResponsiveLayoutMetrics &metrics = source.metrics();
    // The documents width is left at its default of 0 until the fixed part is known.
    Columns columns {.time = metrics.s(128), .caseNumber = metrics.s(230), .court = metrics.s(190),
                     .status = metrics.s(126)};
    // Two outer margins, the four gaps between five cells, and the four fixed columns. Unscaled
    // this is 32 + 56 + 674 = 762, so a row 1000 wide leaves 238 for the documents. A row narrower
    // than 762 leaves 0, and the last cells run past its right edge.
    const int fixed = metrics.s(16) * 2 + metrics.s(14) * 4 + columns.time + columns.caseNumber + columns.court
                      + columns.status;
    columns.documents = std::max(0, rowWidth - fixed);
    return columns;
}

QSize RecentDeliveryRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    const int textHeight =
        QFontMetrics(AppFonts::font(AppFontStyle::scaled(13, AppFontWeight::semibold), metrics)).height();
    // The width of 0 leaves the row's width to the list view. The height grows past s(50) when the
    // font needs it: unscaled, a text 34 high gives 34 + 20 = 54.
    return {0, std::max(metrics.s(50), textHeight + metrics.s(10) * 2)};
}

void RecentDeliveryRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const auto *model = qobject_cast<const RecentDeliveriesModel *>(index.model());
    const DeliveryTask *task = model ? model->task(index.row()) : nullptr;
    // Nothing is drawn when the view has another kind of model, a proxy for example, or when the
    // task has left the store before the rows were refreshed. This return stands before save(), so
    // save() and restore() stay paired.
    if (!task)
        return;
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(row, AppPalette::color(AppPalette::canvas, 0.5));

    const Columns widths = columns(m_metrics, row.width());
    const int gap = metrics.s(14);
    int x = row.left() + metrics.s(16);
    // Each call returns the next cell and moves x past it and the gap. The calls below must
    // therefore follow the column order, once per column, even where a cell is 0 wide.
    const auto cell = [&](int width) {
        const QRect rect(x, row.top(), width, row.height());
        x += width + gap;
        return rect;
    };
    drawText(*painter, cell(widths.time),
             DeliveryTaskTexts::receivedTime(task->receivedAt, QTimeZone::systemTimeZone()),
             AppFonts::font(AppFontStyle::scaled(12, AppFontWeight::regular, AppFontDesign::monospaced), metrics),
             AppPalette::textSecondary);
    drawText(*painter, cell(widths.caseNumber), DeliveryTaskLabels::caseNumber(*task),
             AppFonts::font(AppFontStyle::scaled(13, AppFontWeight::semibold), metrics), AppPalette::textPrimary);
    drawText(*painter, cell(widths.court), DeliveryTaskLabels::courtName(*task),
             AppFonts::font(AppFontStyle::scaled(12), metrics), AppPalette::textSecondary);
    drawText(*painter, cell(widths.documents), DeliveryTaskTexts::documentSummary(*task),
             AppFonts::font(AppFontStyle::scaled(12), metrics), AppPalette::textSecondary);
    drawBadge(*painter, cell(widths.status), model->badge(*task),
              metrics);

    // The divider lies on the row's own last pixel line, so it needs no extra height.
    if (index.row() + 1 < index.model()->rowCount())
        painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), AppPalette::color(AppPalette::border));
    painter->restore();
}
