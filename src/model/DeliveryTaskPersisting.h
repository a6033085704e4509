#pragma once

#include "model/DeliveryTask.h"

#include <QCoroTask>
#include <QList>

// Keeps the whole task list; every save replaces it.
class DeliveryTaskPersisting
{
public:
    virtual ~DeliveryTaskPersisting() = default;
    virtual QCoro::Task<QList<DeliveryTask>> loadTasks() = 0;
    virtual QCoro::Task<> save(QList<DeliveryTask> tasks) = 0;
};
