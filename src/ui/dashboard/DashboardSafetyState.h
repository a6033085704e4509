#pragma once

#include "model/AppSafetySettings.h"
#include "model/ServiceConnectionState.h"
#include "ui/design/AppPalette.h"

#include <QList>
#include <QString>

// How one safety row shows a connection state.
struct DashboardSafetyState {
    QString detail {};
    QString symbol {};
    AppPalette::Token color = AppPalette::informational;

    bool operator==(const DashboardSafetyState &) const = default;

    // The state's own detail for the three cases that carry one, shown unchanged.
    static DashboardSafetyState from(const ServiceConnectionState &state, const QString &notCheckedDetail);
};

struct DashboardSafetyRow {
    QString title {};
    DashboardSafetyState state {};

    bool operator==(const DashboardSafetyRow &) const = default;
};

struct DashboardSafetyInput {
    ServiceConnectionState messages {};
    ServiceConnectionState caseDirectory {};
    ServiceConnectionState audit {};
    AppSafetySettings settings {};
    // The configured Messages database file can be read: choosing it is what authorises reading here,
    // and the choice outlives a restart while the connection check does not.
    bool messagesDatabaseReadable = false;

    bool operator==(const DashboardSafetyInput &) const = default;
};

// "12368 短信", "案件目录", "本地审计", in this order.
QList<DashboardSafetyRow> dashboardSafetyRows(const DashboardSafetyInput &input);
