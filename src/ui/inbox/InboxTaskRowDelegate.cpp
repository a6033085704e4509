/*
 * Measures and paints the rows of one inbox list. The widest case number in the model decides one
 * arrangement for the whole list, side by side or stacked, and both the row height and the
 * painting follow it. That arrangement is remembered when a size hint is given; model changes and
 * viewport resizes compare against it and ask for a new layout when it differs. The measuring
 * functions and paint add up the same paddings and gaps, so a spacing changed in one place has to
 * change in the other.
 */
#include "ui/inbox/InboxTaskRowDelegate.h"

#include "ui/design/AppFonts.h"
#include "ui/design/AppPalette.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/RoundedPanel.h"
#include "ui/design/SymbolIcons.h"
#include "ui/inbox/InboxTaskListModel.h"
#include "ui/inbox/InboxTaskRowContent.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace {

struct RowFonts {
    QFont title;
    QFont caption;
    QFont caption2;
    QFont badge;
};

// Measuring and painting both take their fonts from here. With different fonts the measured widths
// would no longer match the drawn text.
RowFonts rowFonts(const ResponsiveLayoutMetrics &metrics)
{
    return {AppFonts::font(AppFontStyle::scaled(14, AppFontWeight::semibold), metrics),
            AppFonts::font(AppFontStyle::style(AppTextStyle::caption), metrics),
            AppFonts::font(AppFontStyle::style(AppTextStyle::caption2), metrics),
            AppFonts::font(AppFontStyle::scaled(11, AppFontWeight::semibold), metrics)};
}

int badgeHeight(const ResponsiveLayoutMetrics &metrics, const RowFonts &fonts)
{
    return QFontMetrics(fonts.badge).height() + 2 * metrics.s(5);
}

// Padding on both sides, the symbol, a gap and the text. If s and t return their argument
// unchanged, a text 66 wide gives 16 + 11 + 4 + 66 = 97. paint places symbol and text with the
// same offsets.
int badgeWidth(const ResponsiveLayoutMetrics &metrics, const RowFonts &fonts, const QString &text)
{
    return metrics.s(8) * 2 + metrics.t(11) + metrics.s(4) + QFontMetrics(fonts.badge).horizontalAdvance(text);
}

// The widest status stack any row can need: the longest badge text and a two-digit month, day and hour.
int widestStatus(const ResponsiveLayoutMetrics &metrics, const RowFonts &fonts, bool withBadge)
{
    // Stands in for the longest time text, so it has to follow the format of inboxRowReceivedText.
    const int time = QFontMetrics(fonts.caption2).horizontalAdvance(QStringLiteral("12月28日 下午12:59"));
    // This is the longest status text set in inboxTaskRowContent. A longer one added there has to
    // replace it here, or the status stack could cut into the room counted for the number.
    return withBadge ? std::max(time, badgeWidth(metrics, fonts, QStringLiteral("已下载待归档"))) : time;
}

// Left padding, tile and gap, unscaled 13 + 30 + 12 = 55. paint arrives at the same position
// through its inner and tile rectangles.
int titlesLeftOffset(const ResponsiveLayoutMetrics &metrics)
{
    return metrics.s(13) + metrics.s(30) + metrics.s(12);
}

} // namespace

// The view becomes the delegate's parent, while metrics and model are kept by reference and must
// outlive it.
InboxTaskRowDelegate::InboxTaskRowDelegate(const LayoutMetricsSource &metrics, const InboxTaskListModel &model,
                                           bool deemphasized, Badge badge, QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , m_metrics(metrics)
    , m_model(model)
    , m_deemphasized(deemphasized)
    , m_badge(badge)
    , m_view(view)
{
    // The viewport is watched rather than the view, since its width is what arrangement() reads.
    view->viewport()->installEventFilter(this);
    connect(&model, &QAbstractItemModel::modelReset, this, &InboxTaskRowDelegate::rowsChanged);
    connect(&model, &QAbstractItemModel::layoutChanged, this, &InboxTaskRowDelegate::rowsChanged);
    connect(&model, &QAbstractItemModel::rowsMoved, this, &InboxTaskRowDelegate::rowsChanged);
    connect(&model, &QAbstractItemModel::rowsInserted, this, &InboxTaskRowDelegate::rowsChanged);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, &InboxTaskRowDelegate::rowsChanged);
    connect(&model, &QAbstractItemModel::dataChanged, this, &InboxTaskRowDelegate::rowsChanged);
}

// The cached width has to go first, because arrangement() measures the numbers again only when it
// is empty. One longer case number can stack the whole list. The first row stands for the others
// in the signal, as they share one height; an empty list has no index to announce.
void InboxTaskRowDelegate::rowsChanged()
{
    m_widestNumber.reset();
    if (arrangement() != m_laidOut && m_model.rowCount() > 0)
        emit sizeHintChanged(m_model.index(0));
}

bool InboxTaskRowDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // A resize that leaves the arrangement as laid out needs no new heights, so dragging the
    // window edge does not trigger a layout at each step.
    if (event->type() == QEvent::Resize && arrangement() != m_laidOut && m_model.rowCount() > 0)
        emit sizeHintChanged(m_model.index(0));
    return QStyledItemDelegate::eventFilter(watched, event);
}

int InboxTaskRowDelegate::oneLineStackedWidth() const
{
    // Called for its side effect: it fills m_widestNumber, which is dereferenced below.
    arrangement();
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    // Reverses the titlesWidth calculation in arrangement(). Unscaled, a widest number of 200
    // gives 55 + 200 + 13 = 268, the width at which exactly 200 is left for the titles.
    return titlesLeftOffset(metrics) + *m_widestNumber + metrics.s(13);
}

// Compares the widest number with the room beside the status stack, then with the full titles
// width. Unscaled, with a number of 200 and a status of 110, a viewport of 400 leaves 332 for the
// titles and 202 beside the status, so the number fits there. At 390 only 192 remain and the rows
// stack on one line; at 260 the titles width itself is 192 and the number takes two lines.
InboxTaskRowDelegate::Arrangement InboxTaskRowDelegate::arrangement() const
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    const RowFonts fonts = rowFonts(metrics);
    if (!m_widestNumber) {
        const QFontMetrics titleMetrics(fonts.title);
        int widest = 0;
        // Measures the placeholder for a missing number too, since that text is what the row then
        // shows. An empty model gives 0.
        for (int row = 0; row < m_model.rowCount(); ++row)
            widest = std::max(widest, titleMetrics.horizontalAdvance(
                                          m_model.row(row).caseNumber.value_or(QStringLiteral("案号待确认"))));
        m_widestNumber = widest;
    }
    const int titlesWidth = m_view->viewport()->width() - titlesLeftOffset(metrics) - metrics.s(13);
    // The gaps of 8 and 12 are the ones paint keeps between the titles and the status stack.
    const int beside = titlesWidth - metrics.s(8) - metrics.s(12)
                       - widestStatus(metrics, fonts, m_badge == Badge::shown);
    if (*m_widestNumber <= beside)
        return {};
    return {.stacked = true, .numberLines = *m_widestNumber <= titlesWidth ? 1 : 2};
}

// Depends on the arrangement and the fonts, not on a row. With unscaled metrics and heights of 20
// for the title, 15 for the court, 13 for the time and 24 for the badge, side by side gives
// max(30, 40, 42) + 22 = 64; stacked gives 69 + 22 = 91, or 111 with two number lines.
int InboxTaskRowDelegate::rowHeight() const
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    const RowFonts fonts = rowFonts(metrics);
    const Arrangement arranged = arrangement();
    const int title = QFontMetrics(fonts.title).height();
    const int court = QFontMetrics(fonts.caption).height();
    const int time = QFontMetrics(fonts.caption2).height();
    if (arranged.stacked) {
        // When stacked, the time stands next to the badge instead of under it, so just one of the
        // two heights counts.
        const int status = m_badge == Badge::shown ? badgeHeight(metrics, fonts) : time;
        const int titles = arranged.numberLines * title + metrics.s(5) + court + metrics.s(5) + status;
        return std::max(metrics.s(30), titles) + 2 * metrics.s(11);
    }
    const int titles = title + metrics.s(5) + court;
    const int status = (m_badge == Badge::shown ? badgeHeight(metrics, fonts) + metrics.s(5) : 0) + time;
    return std::max({metrics.s(30), titles, status}) + 2 * metrics.s(11);
}

QSize InboxTaskRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Records what the view is being laid out for. rowsChanged and eventFilter compare with this
    // value, so without it they could not tell when the heights are out of date.
    const_cast<InboxTaskRowDelegate *>(this)->m_laidOut = arrangement();
    return {option.rect.width(), rowHeight()};
}

void InboxTaskRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    const RowFonts fonts = rowFonts(metrics);
    const InboxTaskRowContent content = inboxTaskRowContent(m_model.row(index.row()));
    const bool selected = m_model.isSelected(index.row());
    const Arrangement arranged = arrangement();
    const bool showsBadge = m_badge == Badge::shown;
    const QRect rect = option.rect;
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Drawn before the opacity is set, so the hairline keeps its strength in a played-down list.
    // The selection fills below stop one pixel short of the bottom to leave it visible.
    if (index.row() < m_model.rowCount() - 1)
        painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), AppPalette::color(AppPalette::border, 0.8));
    painter->setOpacity(m_deemphasized && !selected ? 0.74 : 1.0);
    if (selected) {
        painter->fillRect(QRect(rect.left(), rect.top(), rect.width(), rect.height() - 1),
                          AppPalette::color(AppPalette::brand, 0.08));
        painter->fillRect(QRect(rect.left(), rect.top(), 3, rect.height() - 1), AppPalette::color(AppPalette::brand));
    }

    // The vertical padding is the one rowHeight() adds twice, so the inner height equals the
    // content height computed there.
    const QRect inner = rect.adjusted(metrics.s(13), metrics.s(11), -metrics.s(13), -metrics.s(11));
    const int tileSize = metrics.s(30);
    const QRect tile(inner.left(), inner.center().y() - tileSize / 2, tileSize, tileSize);
    paintRoundedPanel(*painter, tile, 5, AppPalette::color(content.tint, selected ? 0.15 : 0.09));
    const int symbolSize = metrics.t(13);
    // QRect::center() rounds down for even sizes, which the added 1 makes up for. A tile of 30
    // starting at 0 has its center at 14; a symbol of 14 then starts at 14 - 7 + 1 = 8 and leaves
    // 8 on both sides.
    painter->drawPixmap(QRect(tile.center().x() - symbolSize / 2 + 1, tile.center().y() - symbolSize / 2 + 1,
                              symbolSize, symbolSize),
                        SymbolIcons::pixmap(content.tileSymbol, content.tint, symbolSize, dpr));

    const QFontMetrics titleMetrics(fonts.title);
    const QFontMetrics courtMetrics(fonts.caption);
    const QFontMetrics badgeMetrics(fonts.badge);
    const QFontMetrics timeMetrics(fonts.caption2);
    const int badgeSymbol = metrics.t(11);
    const int badgeWide = badgeWidth(metrics, fonts, content.statusText);
    const int badgeTall = badgeHeight(metrics, fonts);
    const int timeWidth = timeMetrics.horizontalAdvance(content.receivedText);
    // QRect::right() is the last pixel inside the rectangle, hence the 1 added here and in the
    // calculations below.
    const int titlesLeft = tile.right() + 1 + metrics.s(12);

    // Where the badge and the time stand: beside the titles on the trailing side, or under the court.
    QRect badge;
    QRect time;
    int titlesWidth = 0;
    int titlesTop = 0;
    if (arranged.stacked) {
        titlesWidth = std::max(0, inner.right() + 1 - titlesLeft);
        const int statusHeight = showsBadge ? badgeTall : timeMetrics.height();
        // The same sum as the stacked branch of rowHeight(). The block is centered, with the
        // status line at its bottom.
        const int blockHeight = arranged.numberLines * titleMetrics.height() + metrics.s(5) + courtMetrics.height()
                                + metrics.s(5) + statusHeight;
        titlesTop = inner.center().y() - blockHeight / 2;
        const int statusTop = titlesTop + blockHeight - statusHeight;
        badge = showsBadge ? QRect(titlesLeft, statusTop, badgeWide, badgeTall) : QRect(titlesLeft, statusTop, 0, 0);
        // The time follows the badge and is centered on its height; without a badge it starts at
        // the left edge of the titles.
        const int timeLeft = showsBadge ? badge.right() + 1 + metrics.s(8) : titlesLeft;
        time = QRect(timeLeft, statusTop + (statusHeight - timeMetrics.height()) / 2, timeWidth, timeMetrics.height());
    } else {
        const int statusHeight = (showsBadge ? badgeTall + metrics.s(5) : 0) + timeMetrics.height();
        const int statusTop = inner.center().y() - statusHeight / 2;
        // A hidden badge becomes an empty rectangle just past the right edge. The minimum taken
        // for titlesRight then falls on the time.
        badge = showsBadge ? QRect(inner.right() - badgeWide + 1, statusTop, badgeWide, badgeTall)
                           : QRect(inner.right() + 1, statusTop, 0, 0);
        time = QRect(inner.right() - timeWidth + 1, showsBadge ? badge.bottom() + 1 + metrics.s(5) : statusTop,
                     timeWidth, timeMetrics.height());
        // The titles take what is left after the tile, the spacings and the status stack.
        const int titlesRight = std::min(badge.left(), time.left()) - metrics.s(8) - metrics.s(12);
        titlesWidth = std::max(0, titlesRight - titlesLeft);
        titlesTop = inner.center().y() - (titleMetrics.height() + metrics.s(5) + courtMetrics.height()) / 2;
    }

    if (showsBadge) {
        paintRoundedPanel(*painter, badge, 6, AppPalette::color(content.tint, 0.08),
                          AppPalette::color(content.tint, 0.16));
        painter->drawPixmap(QRect(badge.left() + metrics.s(8), badge.center().y() - badgeSymbol / 2 + 1, badgeSymbol,
                                  badgeSymbol),
                            SymbolIcons::pixmap(content.tileSymbol, content.tint, badgeSymbol, dpr));
        painter->setFont(fonts.badge);
        painter->setPen(AppPalette::color(content.tint));
        painter->drawText(QRect(badge.left() + metrics.s(8) + badgeSymbol + metrics.s(4), badge.top(),
                                badgeMetrics.horizontalAdvance(content.statusText) + 1, badgeTall),
                          Qt::AlignLeft | Qt::AlignVCenter, content.statusText);
    }
    painter->setFont(fonts.caption2);
    painter->setPen(AppPalette::color(AppPalette::textSecondary));
    painter->drawText(time, Qt::AlignLeft | Qt::AlignVCenter, content.receivedText);

    // Covers both lines when the list needs two, even for a row whose number fits on one. That
    // number is centered in the space, and the courts stay at the same height in all rows.
    const int numberHeight = arranged.numberLines * titleMetrics.height();
    painter->setFont(fonts.title);
    painter->setPen(AppPalette::color(AppPalette::textPrimary));
    // The number may break at any character, so it wraps even without a space to break at. The
    // court below is shortened with an ellipsis instead.
    painter->drawText(QRect(titlesLeft, titlesTop, titlesWidth, numberHeight),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWrapAnywhere, content.caseNumber);
    painter->setFont(fonts.caption);
    painter->setPen(AppPalette::color(AppPalette::textSecondary));
    painter->drawText(QRect(titlesLeft, titlesTop + numberHeight + metrics.s(5), titlesWidth, courtMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, courtMetrics.elidedText(content.courtName, Qt::ElideRight, titlesWidth));
    painter->restore();
}
