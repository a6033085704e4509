#pragma once

#include <QSettings>
#include <QString>

// Where the Messages database is: the file the user chose, remembered in the settings, else the
// Messages folder of a Mac home ("~/Library/Messages/chat.db").
namespace MessagesDatabaseLocation {

QString defaultPath();
QString settingsKey();
// The remembered choice, or the default.
QString path(const QSettings &settings);
void remember(QSettings &settings, const QString &path);

} // namespace MessagesDatabaseLocation
