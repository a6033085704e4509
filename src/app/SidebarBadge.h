#pragma once

#include "ui/design/AppFontStyle.h"
#include "ui/design/AppPalette.h"
#include "ui/design/AppSection.h"

#include <QString>

#include <optional>

class DeliveryStore;

// The numbers behind the sidebar's badges, read from the store's derived lists at one moment.
struct SidebarCounts {
    int active = 0;
    int pendingReview = 0;
    int pendingArchive = 0;
    int completed = 0;
    int preliminarilyIgnored = 0;
    int finallyIgnored = 0;
    // Hearings written to or found in the calendar whose summons has a start time, past ones included.
    int hearingItems = 0;

    bool operator==(const SidebarCounts &) const = default;

    static SidebarCounts from(const DeliveryStore &store);
};

// The count a section's badge shows; none for the dashboard and settings.
std::optional<int> sidebarBadgeCount(AppSection section, const SidebarCounts &counts);

// How a section's badge is drawn: hidden below 1; red for the review queue, grey on the input fill else.
struct SidebarBadgeLook {
    bool visible = false;
    QString text {};
    AppPalette::Token textColor = AppPalette::textSecondary;
    AppPalette::Token fill = AppPalette::inputFill;
    qreal fillOpacity = 1.0;

    bool operator==(const SidebarBadgeLook &) const = default;
};

SidebarBadgeLook sidebarBadgeLook(AppSection section, std::optional<int> count);

// How a sidebar row is drawn, selected or not.
struct SidebarRowLook {
    AppPalette::Token symbolColor = AppPalette::textSecondary;
    AppPalette::Token titleColor = AppPalette::textSecondary;
    AppFontWeight titleWeight = AppFontWeight::medium;
    // The rounded fill behind the row; none when not selected.
    std::optional<AppPalette::Token> fill {};
    bool showsSelectionBar = false;

    bool operator==(const SidebarRowLook &) const = default;
};

SidebarRowLook sidebarRowLook(bool selected);
