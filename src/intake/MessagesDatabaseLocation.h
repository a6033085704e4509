#pragma once

#include <QCoroTask>
#include <QSettings>
#include <QString>

// Where the Messages database is: the file the user chose, remembered in the settings, else the
// Messages folder of a Mac home ("~/Library/Messages/chat.db").
namespace MessagesDatabaseLocation {

QString defaultPath();
QString settingsKey();
// The remembered choice, or the default.
QString path(const QSettings &settings);
// Written and flushed off the window's thread; path() reads the choice once the task has ended.
QCoro::Task<> remember(const QSettings &settings, const QString &path);

} // namespace MessagesDatabaseLocation
