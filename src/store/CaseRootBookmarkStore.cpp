/*
 * Keeps one byte array under a settings key; save and remove go through SettingsWriter, removeNow
 * works in place.
 */
#include "CaseRootBookmarkStore.h"

#include "platform/core/SettingsWriter.h"

CaseRootBookmarkStore CaseRootBookmarkStore::standard()
{
    return CaseRootBookmarkStore{.defaults = std::make_shared<QSettings>()};
}

std::optional<QByteArray> CaseRootBookmarkStore::load() const
{
    const QVariant value = defaults->value(key);
    // A missing key gives nothing, whereas a stored empty array is still a value.
    if (!value.isValid())
        return std::nullopt;
    return value.toByteArray();
}

QCoro::Task<> CaseRootBookmarkStore::save(const QByteArray &bookmarkData) const
{
    // The lambda owns copies of key and data, so it reads neither from this store later.
    return SettingsWriter::write(*defaults, [key = key, bookmarkData](QSettings &settings) {
        settings.setValue(key, bookmarkData);
    });
}

QCoro::Task<> CaseRootBookmarkStore::remove() const
{
    return SettingsWriter::write(*defaults, [key = key](QSettings &settings) { settings.remove(key); });
}

void CaseRootBookmarkStore::removeNow() const
{
    defaults->remove(key);
    defaults->sync();
}
