#include "MessagesDatabaseLocation.h"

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
    return chosen.isEmpty() ? defaultPath() : chosen;
}

void remember(QSettings &settings, const QString &path)
{
    settings.setValue(settingsKey(), path);
    settings.sync();
}

} // namespace MessagesDatabaseLocation
