#pragma once

#include "model/DeliveryTaskStatus.h"

#include <QString>

#include <array>

// The status picker of the "all" page; every other page ignores it.
enum class InboxStatusFilter { all, actionable, review, downloaded, completed };

constexpr std::array<InboxStatusFilter, 5> allCasesOf(InboxStatusFilter)
{
    return {InboxStatusFilter::all, InboxStatusFilter::actionable, InboxStatusFilter::review,
            InboxStatusFilter::downloaded, InboxStatusFilter::completed};
}

QString rawValue(InboxStatusFilter filter);
// The picker's label of the filter.
QString statusFilterLabel(InboxStatusFilter filter);
// Whether the filter keeps a task of this status.
bool statusFilterKeeps(InboxStatusFilter filter, DeliveryTaskStatus status);
