#include "ui/inbox/InboxTaskRowDelegate.h"

#include "ui/design/AppFonts.h"
#include "ui/design/AppPalette.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/RoundedPanel.h"
#include "ui/design/SymbolIcons.h"
#include "ui/inbox/InboxTaskListModel.h"
#include "ui/inbox/InboxTaskRowContent.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

struct RowFonts {
    QFont title;
    QFont caption;
    QFont caption2;
    QFont badge;
};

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

} // namespace

InboxTaskRowDelegate::InboxTaskRowDelegate(const LayoutMetricsSource &metrics, const InboxTaskListModel &model,
                                           bool deemphasized, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_metrics(metrics)
    , m_model(model)
    , m_deemphasized(deemphasized)
{
}

int InboxTaskRowDelegate::rowHeight() const
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    const RowFonts fonts = rowFonts(metrics);
    const int titles = QFontMetrics(fonts.title).height() + metrics.s(5) + QFontMetrics(fonts.caption).height();
    const int status = badgeHeight(metrics, fonts) + metrics.s(5) + QFontMetrics(fonts.caption2).height();
    return std::max({metrics.s(30), titles, status}) + 2 * metrics.s(11);
}

QSize InboxTaskRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), rowHeight()};
}

void InboxTaskRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    const RowFonts fonts = rowFonts(metrics);
    const InboxTaskRowContent content = inboxTaskRowContent(m_model.row(index.row()));
    const bool selected = m_model.isSelected(index.row());
    const QRect rect = option.rect;
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (index.row() < m_model.rowCount() - 1)
        painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), AppPalette::color(AppPalette::border, 0.8));
    painter->setOpacity(m_deemphasized && !selected ? 0.74 : 1.0);
    if (selected) {
        painter->fillRect(QRect(rect.left(), rect.top(), rect.width(), rect.height() - 1),
                          AppPalette::color(AppPalette::brand, 0.08));
        painter->fillRect(QRect(rect.left(), rect.top(), 3, rect.height() - 1), AppPalette::color(AppPalette::brand));
    }

    const QRect inner = rect.adjusted(metrics.s(13), metrics.s(11), -metrics.s(13), -metrics.s(11));
    const int tileSize = metrics.s(30);
    const QRect tile(inner.left(), inner.center().y() - tileSize / 2, tileSize, tileSize);
    paintRoundedPanel(*painter, tile, 5, AppPalette::color(content.tint, selected ? 0.15 : 0.09));
    const int symbolSize = metrics.t(13);
    painter->drawPixmap(QRect(tile.center().x() - symbolSize / 2 + 1, tile.center().y() - symbolSize / 2 + 1,
                              symbolSize, symbolSize),
                        SymbolIcons::pixmap(content.tileSymbol, content.tint, symbolSize, dpr));

    // The status stack on the trailing side: the badge over the received time.
    const QFontMetrics badgeMetrics(fonts.badge);
    const int badgeSymbol = metrics.t(11);
    const int badgeWidth = metrics.s(8) * 2 + badgeSymbol + metrics.s(4) + badgeMetrics.horizontalAdvance(content.statusText);
    const int badgeTall = badgeHeight(metrics, fonts);
    const QFontMetrics timeMetrics(fonts.caption2);
    const int statusHeight = badgeTall + metrics.s(5) + timeMetrics.height();
    const int statusTop = inner.center().y() - statusHeight / 2;
    const QRect badge(inner.right() - badgeWidth + 1, statusTop, badgeWidth, badgeTall);
    paintRoundedPanel(*painter, badge, 6, AppPalette::color(content.tint, 0.08), AppPalette::color(content.tint, 0.16));
    painter->drawPixmap(QRect(badge.left() + metrics.s(8), badge.center().y() - badgeSymbol / 2 + 1, badgeSymbol,
                              badgeSymbol),
                        SymbolIcons::pixmap(content.tileSymbol, content.tint, badgeSymbol, dpr));
    painter->setFont(fonts.badge);
    painter->setPen(AppPalette::color(content.tint));
    painter->drawText(QRect(badge.left() + metrics.s(8) + badgeSymbol + metrics.s(4), badge.top(),
                            badgeMetrics.horizontalAdvance(content.statusText) + 1, badgeTall),
                      Qt::AlignLeft | Qt::AlignVCenter, content.statusText);
    const int timeWidth = timeMetrics.horizontalAdvance(content.receivedText);
    painter->setFont(fonts.caption2);
    painter->setPen(AppPalette::color(AppPalette::textSecondary));
    painter->drawText(QRect(inner.right() - timeWidth + 1, badge.bottom() + 1 + metrics.s(5), timeWidth,
                            timeMetrics.height()),
                      Qt::AlignRight | Qt::AlignVCenter, content.receivedText);

    // The titles take what is left after the tile, the spacings and the status stack.
    const int titlesLeft = tile.right() + 1 + metrics.s(12);
    const int titlesRight = std::min(badge.left(), inner.right() - timeWidth) - metrics.s(8) - metrics.s(12);
    const int titlesWidth = std::max(0, titlesRight - titlesLeft);
    const QFontMetrics titleMetrics(fonts.title);
    const QFontMetrics courtMetrics(fonts.caption);
    const int titlesHeight = titleMetrics.height() + metrics.s(5) + courtMetrics.height();
    const int titlesTop = inner.center().y() - titlesHeight / 2;
    painter->setFont(fonts.title);
    painter->setPen(AppPalette::color(AppPalette::textPrimary));
    painter->drawText(QRect(titlesLeft, titlesTop, titlesWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(content.caseNumber, Qt::ElideRight, titlesWidth));
    painter->setFont(fonts.caption);
    painter->setPen(AppPalette::color(AppPalette::textSecondary));
    painter->drawText(QRect(titlesLeft, titlesTop + titleMetrics.height() + metrics.s(5), titlesWidth,
                            courtMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, courtMetrics.elidedText(content.courtName, Qt::ElideRight, titlesWidth));
    painter->restore();
}
