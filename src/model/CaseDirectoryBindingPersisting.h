#pragma once

#include "model/CaseDirectoryBinding.h"

#include <QCoroTask>
#include <QList>

// Keeps the folders the user confirmed as cases.
class CaseDirectoryBindingPersisting
{
public:
    virtual ~CaseDirectoryBindingPersisting() = default;
    // All stored bindings in stored order.
    virtual QCoro::Task<QList<CaseDirectoryBinding>> loadBindings() = 0;
    // Replaces every stored binding.
    virtual QCoro::Task<> saveBindings(QList<CaseDirectoryBinding> bindings) = 0;
    // Adds one binding, merged into the stored binding of the same path when there is one.
    virtual QCoro::Task<> upsertBinding(CaseDirectoryBinding binding) = 0;
};
