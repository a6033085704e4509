#pragma once

#include "platform/core/ServiceError.h"

// The task list was not saved. Its sentence is the store's own failure: the task store's error, or the
// refusal to replace a task file that could not be read.
class DeliveryTaskSaveError final : public ServiceError
{
public:
    explicit DeliveryTaskSaveError(QString failure) : ServiceError(std::move(failure)) {}

    void raise() const override { throw *this; }
    DeliveryTaskSaveError *clone() const override { return new DeliveryTaskSaveError(*this); }
};
