#pragma once

#include "ui/design/ResponsiveLayoutMetrics.h"

#include <QRect>

#include <array>

// The review table's geometry, without widgets: the five columns shared by the header band and every
// row, and where the row's three controls sit in its action column.
namespace ReviewQueueLayout {

enum Column { status, caseColumn, reason, received, actions };

struct ColumnWidths {
    int status = 0;
    int caseMinimum = 0;
    int reasonMinimum = 0;
    int received = 0;
    int actions = 0;
    int receivedFontSize = 11; // not scaled by the type scale

    bool operator==(const ColumnWidths &) const = default;
};

ColumnWidths columnWidths(const ResponsiveLayoutMetrics &metrics);

// The columns' left edges and widths across a band or row `width` wide, after its horizontal padding
// (16×s) and between spacings of 14×s. The case and reason columns share the spare width equally.
struct ColumnSpan {
    int x = 0;
    int width = 0;

    bool operator==(const ColumnSpan &) const = default;
};

std::array<ColumnSpan, 5> columnSpans(const ResponsiveLayoutMetrics &metrics, int width);
int minimumTableWidth(const ResponsiveLayoutMetrics &metrics);

// The action column of a row: the primary button, the final-ignore button and the full-message link,
// stacked from the top with spacing 6×s.
struct ActionRects {
    QRect primary {};
    QRect ignore {};
    QRect link {};
};

ActionRects actionRects(const ResponsiveLayoutMetrics &metrics, const QRect &actionColumn, int buttonHeight,
                        int linkHeight);

} // namespace ReviewQueueLayout
