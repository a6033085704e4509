/*
 * Computes the page's measures from the available size, the breakpoint and the status card's
 * presence. The upper row gets a bounded share of the height, and the lower row takes what remains
 * but keeps its own minimum.
 */
#include "ui/dashboard/DashboardPageGeometry.h"

#include <algorithm>

DashboardPageGeometry dashboardPageGeometry(const DashboardPageGeometryInput &input)
{
    const ResponsiveLayoutMetrics &m = input.metrics;
    const bool expansive = m.breakpoint == Breakpoint::expansive;
    const bool compact = m.breakpoint == Breakpoint::compact;

    DashboardPageGeometry g;
    g.horizontalPadding = m.s(26);
    g.topPadding = m.s(22);
    g.bottomPadding = m.s(28);
    g.contentWidth = std::max(input.width - 2.0 * g.horizontalPadding, 0.0);
    g.contentHeight = std::max(input.height - g.topPadding - g.bottomPadding, 0.0);
    // Rounded once, after the sum.
    g.headerReserve = m.s((compact ? 230 : 182) + (input.showsSyncStatus ? 64 : 0));

    const double low = expansive ? 470 : 320;
    const double high = expansive ? 560 : 440;
    // At content width 1000 the share is 280, so a non-expansive page uses 320; at 1400 it is 392
    // and is used as it is.
    g.statusColumnWidth = std::min(std::max(low, 0.28 * g.contentWidth), high);

    const double ch = g.contentHeight;
    if (expansive) {
        g.upperRowHeight = std::max<double>(m.s(156), std::min(0.2 * ch, double(m.s(240))));
        g.lowerRowHeight = std::max<double>(m.s(500), ch - g.upperRowHeight - g.headerReserve);
        g.scrolls = g.headerReserve + m.s(500) + m.s(156) > ch;
    } else {
        // The outer maximum makes the lower bound win. With unscaled sizes, no card and height
        // 1000, the rows get 360 and 458 after a reserve of 182.
        g.upperRowHeight = std::max<double>(m.s(350), std::min(0.36 * ch, double(m.s(460))));
        g.lowerRowHeight = std::max<double>(m.s(420), ch - g.upperRowHeight - g.headerReserve);
        g.scrolls = g.headerReserve + m.s(420) + m.s(350) > ch;
    }
    g.searchFieldWidth = expansive ? 330 : m.s(246);
    return g;
}
