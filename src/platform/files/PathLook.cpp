#include "platform/files/PathLook.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>

#include <mutex>
#include <thread>

namespace {

struct PendingLooks {
    std::mutex guard;
    QSet<QString> paths;
};

// Never freed: a look still held by a mount at exit returns never.
PendingLooks &pendingLooks()
{
    static PendingLooks *const made = new PendingLooks;
    return *made;
}

} // namespace

void PathLook::start(const QString &path, QObject *context, std::function<void(const QFileInfo &)> answered)
{
    {
        const std::lock_guard lock(pendingLooks().guard);
        if (pendingLooks().paths.contains(path))
            return;
        pendingLooks().paths.insert(path);
    }
    // Not a pool thread: a look held by a mount must take none of the threads other work waits for, and the
    // end of a launch must not wait for it.
    std::thread([path, receiver = QPointer<QObject>(context), answered = std::move(answered)]() mutable {
        QFileInfo found(path);
        found.stat();
        {
            const std::lock_guard lock(pendingLooks().guard);
            pendingLooks().paths.remove(path);
        }
        // Handed over whole: what the caller's function holds goes on the caller's thread.
        if (QCoreApplication *application = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                application, [receiver, answered = std::move(answered), found] {
                    if (receiver)
                        answered(found);
                },
                Qt::QueuedConnection);
        }
    }).detach();
}
