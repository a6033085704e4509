#include "InMemoryCaseDirectoryBindingStore.h"

// The list lives on the main thread and nothing here waits, so each call runs whole before the next.
QCoro::Task<QList<CaseDirectoryBinding>> InMemoryCaseDirectoryBindingStore::loadBindings()
{
    // A copy: QCoro moves from an lvalue given to co_return, which would empty the store.
    const QList<CaseDirectoryBinding> bindings = m_bindings;
    co_return bindings;
}

QCoro::Task<> InMemoryCaseDirectoryBindingStore::saveBindings(QList<CaseDirectoryBinding> bindings)
{
    m_bindings = std::move(bindings);
    co_return;
}

QCoro::Task<> InMemoryCaseDirectoryBindingStore::upsertBinding(CaseDirectoryBinding binding)
{
    upsert(m_bindings, binding);
    co_return;
}

void InMemoryCaseDirectoryBindingStore::upsert(QList<CaseDirectoryBinding> &bindings, const CaseDirectoryBinding &binding)
{
    for (CaseDirectoryBinding &stored : bindings) {
        if (stored.directoryPath == binding.directoryPath) {
            stored = stored.merged(binding);
            return;
        }
    }
    bindings.append(binding);
}
