#pragma once

#include "ui/dashboard/DashboardCounts.h"

#include <QList>
#include <QString>

// One count of the processing overview.
struct OverviewMetricValue {
    int value = 0;
    QString label {};
    QString symbol {};

    bool operator==(const OverviewMetricValue &) const = default;
};

// Received today, downloadable, pending review, pending archive; in this order.
QList<OverviewMetricValue> overviewMetricValues(const DashboardCounts &counts);
