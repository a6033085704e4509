#pragma once

#include "model/DeliveryDocument.h"
#include "model/DeliveryTask.h"

#include <QList>

// Finds the staged files that a completed task's archived documents were copied from.
class ArchiveSourceResolving
{
public:
    virtual ~ArchiveSourceResolving() = default;
    // One document per archived document, in that order. Blocking; throws ArchiveSourceResolutionError.
    virtual QList<DeliveryDocument> resolveSources(const DeliveryTask &task) const = 0;
};
