#pragma once

#include "ui/dashboard/DashboardCounts.h"
#include "ui/design/AppPalette.h"
#include "ui/design/AppSection.h"

#include <QList>
#include <QString>

// One stage of the pipeline strip: a count of deliveries and the section where they are worked through.
struct DeliveryPipelineStage {
    QString id {};
    QString title {};
    int count = 0;
    QString symbol {};
    AppPalette::Token tint = AppPalette::info;
    AppSection destination = AppSection::inbox;

    bool operator==(const DeliveryPipelineStage &) const = default;

    QString toolTip() const { return QStringLiteral("查看") + title; }
    QString accessibleName() const { return title + QStringLiteral("，") + QString::number(count) + QStringLiteral(" 项"); }
};

// The five stages, always in the same order, from the message that arrived to the closed delivery.
QList<DeliveryPipelineStage> pipelineStages(const DashboardCounts &counts);
