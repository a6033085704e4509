#pragma once

#include "model/CaseDirectoryBindingPersisting.h"

// Bindings kept for the length of one launch only, in upsert order. Never fails.
class InMemoryCaseDirectoryBindingStore final : public CaseDirectoryBindingPersisting
{
public:
    QCoro::Task<QList<CaseDirectoryBinding>> loadBindings() override;
    QCoro::Task<> saveBindings(QList<CaseDirectoryBinding> bindings) override;
    QCoro::Task<> upsertBinding(CaseDirectoryBinding binding) override;

    // The merge rule both stores share: the first binding of the same path (compared as text) is
    // merged with the new one, otherwise the new one is appended.
    static void upsert(QList<CaseDirectoryBinding> &bindings, const CaseDirectoryBinding &binding);

private:
    QList<CaseDirectoryBinding> m_bindings;
};
