#include "CaseRootBookmarkStore.h"

CaseRootBookmarkStore CaseRootBookmarkStore::standard()
{
    return CaseRootBookmarkStore{.defaults = std::make_shared<QSettings>()};
}

std::optional<QByteArray> CaseRootBookmarkStore::load() const
{
    const QVariant value = defaults->value(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toByteArray();
}

void CaseRootBookmarkStore::save(const QByteArray &bookmarkData) const
{
    defaults->setValue(key, bookmarkData);
    defaults->sync();
}

void CaseRootBookmarkStore::remove() const
{
    defaults->remove(key);
    defaults->sync();
}
