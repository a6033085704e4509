/*
 * Settles which Messages file is read, with path() and remember() sharing one settings key for the
 * user's choice.
 */
#include "MessagesDatabaseLocation.h"

#include "platform/core/SettingsWriter.h"

#include <QDir>

namespace MessagesDatabaseLocation {

QString defaultPath()
{
    return QDir::homePath() + QStringLiteral("/Library/Messages/chat.db");
}

QString settingsKey()
{
    return QStringLiteral("messagesDatabasePath");
}

QString path(const QSettings &settings)
{
    const QString chosen = settings.value(settingsKey()).toString();
    // An empty stored value counts as no choice, just like a missing key.
    return chosen.isEmpty() ? defaultPath() : chosen;
}

QCoro::Task<> remember(const QSettings &settings, const QString &path)
{
    // The path is captured by value, so the write does not depend on the caller's string.
    return SettingsWriter::write(settings, [path](QSettings &file) { file.setValue(settingsKey(), path); });
}

} // namespace MessagesDatabaseLocation
