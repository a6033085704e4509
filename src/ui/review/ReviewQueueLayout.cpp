/*
 * Turns a width and the current metrics into column and control rectangles. Column widths per
 * breakpoint feed the minimum table width, and what exceeds that minimum is shared out by
 * columnSpans; nothing here keeps state, so equal input gives equal geometry.
 */
#include "ui/review/ReviewQueueLayout.h"

namespace ReviewQueueLayout {

ColumnWidths columnWidths(const ResponsiveLayoutMetrics &metrics)
{
    switch (metrics.breakpoint) {
    case Breakpoint::compact:
        return {96, 150, 170, 128, 138, 11};
    case Breakpoint::standard:
        return {metrics.s(108), 190, 220, 150, 150, 13};
    case Breakpoint::wide:
        return {metrics.s(108), 220, 260, 190, 176, 16};
    case Breakpoint::expansive:
        return {metrics.s(108), 220, 260, 220, 196, 18};
    }
    Q_UNREACHABLE();
}

int minimumTableWidth(const ResponsiveLayoutMetrics &metrics)
{
    const ColumnWidths widths = columnWidths(metrics);
    // Padding on both sides and four gaps between five columns. At the standard breakpoint with
    // s(n) = n: 32 + 56 + 818 = 906.
    return 2 * metrics.s(16) + 4 * metrics.s(14) + widths.status + widths.caseMinimum + widths.reasonMinimum
           + widths.received + widths.actions;
}

std::array<ColumnSpan, 5> columnSpans(const ResponsiveLayoutMetrics &metrics, int width)
{
    const ColumnWidths widths = columnWidths(metrics);
    // Below the minimum the spare is 0 and the columns run past `width` instead of shrinking. The
    // reason column takes the odd pixel so no width is lost: 1007 over a minimum of 906 leaves
    // 101, 50 for the case and 51 for the reason.
    const int spare = qMax(0, width - minimumTableWidth(metrics));
    const int caseWidth = widths.caseMinimum + spare / 2;
    const int reasonWidth = widths.reasonMinimum + spare - spare / 2;
    const int spacing = metrics.s(14);
    std::array<ColumnSpan, 5> spans;
    int x = metrics.s(16);
    const std::array<int, 5> columnWidth {widths.status, caseWidth, reasonWidth, widths.received, widths.actions};
    for (int column = 0; column < 5; ++column) {
        spans[column] = {x, columnWidth[column]};
        x += columnWidth[column] + spacing;
    }
    return spans;
}

ActionRects actionRects(const ResponsiveLayoutMetrics &metrics, const QRect &actionColumn, int buttonHeight,
                        int linkHeight)
{
    const int spacing = metrics.s(6);
    const QRect primary(actionColumn.left(), actionColumn.top(), actionColumn.width(), buttonHeight);
    // QRect::bottom() is top + height - 1, hence the + 1: a 28 high button at 14 has bottom 41,
    // and with spacing 6 the next starts at 48.
    const QRect ignore(actionColumn.left(), primary.bottom() + 1 + spacing, actionColumn.width(), buttonHeight);
    const QRect link(actionColumn.left(), ignore.bottom() + 1 + spacing, actionColumn.width(), linkHeight);
    return {primary, ignore, link};
}

} // namespace ReviewQueueLayout
