#pragma once

#include "model/DeliveryTask.h"
#include "ui/dashboard/DashboardCounts.h"
#include "ui/design/AppPalette.h"
#include "ui/design/AppSection.h"

#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

// The newest delivery of a panel's list, as its summary shows it.
struct PriorityTaskSummary {
    QString caseNumber {};
    QString courtName {};
    DeliveryTaskStatus status = DeliveryTaskStatus::pendingReview;
    QString statusTitle {};
    QString documentSummary {};
    QString receivedTime {};

    bool operator==(const PriorityTaskSummary &) const = default;
};

// One priority panel: how many deliveries wait in its list and the newest of them.
struct PriorityPanelContent {
    int count = 0;
    QString title {};
    QString subtitle {};
    QString symbol {};
    AppPalette::Token tint = AppPalette::brand;
    bool emphasized = false;
    std::optional<PriorityTaskSummary> task {};
    QString emptyText {};
    QString actionTitle {}; // the header button's tooltip
    AppSection destination = AppSection::inbox;

    bool operator==(const PriorityPanelContent &) const = default;

    // "共 n 项", or "查看" for an empty list.
    QString buttonTitle() const;
};

PriorityTaskSummary priorityTaskSummary(const DeliveryTask &task, const QTimeZone &zone);

// Downloadable, pending review, pending archive; the first task of each is the list's newest.
QList<PriorityPanelContent> priorityPanels(const QList<DeliveryTask> &tasks, const DashboardCounts &counts,
                                           const QTimeZone &zone);
