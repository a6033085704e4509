#pragma once

#include "ui/design/ResponsiveLayoutMetrics.h"

// The dashboard page's geometry for the size of the area it fills: paddings, the content box, the height
// reserved above the two rows, the status column's width, the two rows' heights and whether the page
// scrolls. Scaled sizes are whole pixels; the fractions of the content size are not rounded.
struct DashboardPageGeometryInput {
    double width = 0;
    double height = 0;
    ResponsiveLayoutMetrics metrics {};
    bool showsSyncStatus = false;

    bool operator==(const DashboardPageGeometryInput &) const = default;
};

struct DashboardPageGeometry {
    int horizontalPadding = 0;
    int topPadding = 0;
    int bottomPadding = 0;
    double contentWidth = 0;
    double contentHeight = 0;
    int headerReserve = 0;
    double statusColumnWidth = 0;
    double upperRowHeight = 0;
    double lowerRowHeight = 0;
    bool scrolls = false;
    int searchFieldWidth = 0; // unused at compact, where the field takes the width left

    bool operator==(const DashboardPageGeometry &) const = default;
};

DashboardPageGeometry dashboardPageGeometry(const DashboardPageGeometryInput &input);
