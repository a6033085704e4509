/*
 * Paints the rows of a hearing list directly, without a widget per row. The view asks sizeHint for
 * the height, then paint draws either the section header or a hearing, whose texts and colours
 * come from HearingCalendarRowContent. The height in rowHeight is the sum of the paddings, fonts
 * and gaps that paint steps through, so the two must be changed together.
 */
#include "HearingCalendarRow.h"

#include "HearingCalendarRowContent.h"
#include "HearingScheduleModel.h"

#include "ui/design/AppFonts.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/RoundedPanel.h"
#include "ui/design/SymbolIcons.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
// Used for both measuring and painting; a size or weight changed in paint has to be changed in
// rowHeight as well.
QFont fontOf(const ResponsiveLayoutMetrics &metrics, int size, AppFontWeight weight = AppFontWeight::regular)
{
    return AppFonts::font(AppFontStyle::scaled(size, weight), metrics);
}
}

HearingCalendarRow::HearingCalendarRow(const LayoutMetricsSource &metrics, QObject *parent)
    : QStyledItemDelegate(parent), m_metrics(metrics)
{
}

// The three text lines usually decide the height, with the tile as the minimum. At a scale of 1
// and line heights of 18, 17 and 14, the texts need 49 + 8 = 57, more than the tile's 30, so the
// row is 24 + 57 + 1 = 82.
int HearingCalendarRow::rowHeight() const
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    const int texts = QFontMetrics(fontOf(metrics, 13, AppFontWeight::semibold)).height()
        + QFontMetrics(fontOf(metrics, 12, AppFontWeight::medium)).height() + QFontMetrics(fontOf(metrics, 10)).height()
        + 2 * metrics.s(4);
    // The divider's pixel sits under the padded row.
    return 2 * metrics.s(12) + qMax(metrics.s(30), texts) + 1;
}

QSize HearingCalendarRow::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The header is recognised by its role here but by a missing item in paint, so the model has
    // to keep the two in agreement.
    if (index.data(HearingScheduleModel::isHeaderRole).toBool())
        return {option.rect.width(), m_metrics.metrics().s(32)};
    return {option.rect.width(), rowHeight()};
}

void HearingCalendarRow::paintHeader(QPainter *painter, const QRect &rect, const QModelIndex &index) const
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    const auto *model = static_cast<const HearingScheduleModel *>(index.model());
    painter->fillRect(rect, AppPalette::color(AppPalette::canvas, 0.58));
    const QRect text = rect.adjusted(metrics.s(14), 0, -metrics.s(14), 0);
    painter->setPen(AppPalette::color(AppPalette::textSecondary));
    painter->setFont(fontOf(metrics, 10, AppFontWeight::semibold));
    // Title and count share one rectangle, aligned to opposite sides; a model without a title
    // still shows its count.
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, model->headerTitle().value_or(QString()));
    painter->setFont(fontOf(metrics, 10, AppFontWeight::medium));
    painter->drawText(text, Qt::AlignRight | Qt::AlignVCenter, QString::number(model->items().size()));
}

void HearingCalendarRow::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The painter is shared with the view's other rows, so each way out of this method must
    // restore it.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect rect = option.rect;
    // The cast is unchecked: the delegate must be used on a HearingScheduleModel directly, not
    // through a proxy model.
    const auto *model = static_cast<const HearingScheduleModel *>(index.model());
    const HearingCalendarCaseItem *item = model->itemAt(index);
    if (!item) {
        paintHeader(painter, rect, index);
        painter->restore();
        return;
    }
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    const HearingCalendarRowContent content = HearingCalendarRowContent::make(
        *item, index.data(HearingScheduleModel::isSelectedRole).toBool(), model->isHistorical());
    // Leaves the bottom pixel to the divider, the same pixel rowHeight adds.
    const QRect row = rect.adjusted(0, 0, 0, -1);

    if (content.background)
        painter->fillRect(row, content.background->resolved());
    // Painted after the background, which would otherwise cover it.
    if (content.selectionBar)
        painter->fillRect(QRect(row.left(), row.top(), 2, row.height()), AppPalette::color(*content.selectionBar));

    const QRect padded = row.adjusted(metrics.s(13), metrics.s(12), -metrics.s(13), -metrics.s(12));
    const int tile = metrics.s(30);
    const QRect tileRect(padded.left(), padded.top(), tile, tile);
    paintRoundedPanel(*painter, tileRect, 6, AppPalette::color(content.tileTint, 0.1));
    const int symbol = metrics.t(14);
    // The pixmap is requested at the ratio of the device being painted on, so it stays sharp on
    // high-density screens.
    painter->drawPixmap(tileRect.left() + (tile - symbol) / 2, tileRect.top() + (tile - symbol) / 2,
                        SymbolIcons::pixmap(QStringLiteral("calendar.badge.checkmark"), content.tileTint, symbol,
                                            painter->device()->devicePixelRatioF()));

    const int chevron = metrics.t(9);
    // QRect::right() is the last pixel inside, hence the + 1: with a padded area from 0 to 99 and
    // a chevron of 9, the left edge is 91 and the symbol ends exactly on 99.
    const int chevronLeft = padded.right() - chevron + 1;
    painter->drawPixmap(chevronLeft, padded.top() + metrics.s(4),
                        SymbolIcons::pixmap(QStringLiteral("chevron.right"), AppPalette::color(AppPalette::textSecondary, 0.7),
                                            chevron, painter->device()->devicePixelRatioF()));

    const int textLeft = tileRect.right() + 1 + metrics.s(11);
    // Continuing that example, a 30 pixel tile and a gap of 11 start the text at 41, leaving 91 -
    // 5 - 41 = 45. In a very narrow view the difference goes negative, so it is held at 0.
    const int textWidth = qMax(0, chevronLeft - metrics.s(5) - textLeft);
    int y = padded.top();
    // Draws one line, shortened with an ellipsis to fit, and moves y down for the next. y is
    // captured by reference, so the order of the calls below is the order on screen.
    const auto line = [&](const QString &text, const QFont &font, AppPalette::Token color) {
        const QFontMetrics fontMetrics(font);
        painter->setFont(font);
        painter->setPen(AppPalette::color(color));
        painter->drawText(QRect(textLeft, y, textWidth, fontMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          fontMetrics.elidedText(text, Qt::ElideRight, textWidth));
        y += fontMetrics.height() + metrics.s(4);
    };
    line(content.caseNumber, fontOf(metrics, 13, AppFontWeight::semibold), content.caseNumberColor);
    line(content.date, fontOf(metrics, 12, AppFontWeight::medium), content.dateColor);
    line(content.details, fontOf(metrics, 10), AppPalette::textSecondary);

    // The last row goes without the divider but keeps its pixel, so all hearing rows are equally
    // high.
    if (!index.data(HearingScheduleModel::isLastRole).toBool())
        painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), AppPalette::color(AppPalette::border, 0.78));
    painter->restore();
}
