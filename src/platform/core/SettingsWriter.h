#pragma once

#include <QCoroTask>

#include <functional>

class QSettings;

// Writes the user defaults off the window's thread: a settings sync takes the file's lock and flushes it,
// twice over, which on a slow disk holds whoever waits. One writer thread for the whole process, so the
// writes reach their files in the order they were started. Settings objects of one process on one file
// see each other's changes at once: a change is visible on every thread as soon as the writer made it.
class SettingsWriter
{
public:
    // Applies `change` to a settings object of the writer's own on the file `settings` reads, then syncs
    // that object. Only the file's name and format are taken from `settings`, before this returns.
    static QCoro::Task<> write(const QSettings &settings, std::function<void(QSettings &)> change);
};
