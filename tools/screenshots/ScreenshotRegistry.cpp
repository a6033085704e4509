#include "ScreenshotRegistry.h"

QList<ScreenshotEntry> &ScreenshotRegistry::mutableEntries()
{
    // Built on first use: registrations run during static initialisation, in no set order.
    static QList<ScreenshotEntry> entries;
    return entries;
}

void ScreenshotRegistry::add(ScreenshotEntry entry)
{
    mutableEntries().append(std::move(entry));
}

const QList<ScreenshotEntry> &ScreenshotRegistry::entries()
{
    return mutableEntries();
}
