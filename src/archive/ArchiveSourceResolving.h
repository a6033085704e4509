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
    // Whether the task's staged copies are still in place: its staging folder and each recorded source
    // file. Reads file attributes only, so a screen may ask it; resolveSources still checks everything.
    virtual bool hasStagedSources(const DeliveryTask &task) const = 0;
};
