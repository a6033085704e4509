#pragma once

#include "model/DeliveryTask.h"

#include <QList>
#include <QUuid>

// Known tasks after their messages were read again: the same tasks in the same order, and the ones
// that left review.
struct TaskReconciliation {
    QList<DeliveryTask> tasks {};
    QList<QUuid> resolvedTaskIDs {};

    bool operator==(const TaskReconciliation &) const = default;
};
