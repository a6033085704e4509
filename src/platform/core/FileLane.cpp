#include "FileLane.h"

#include "platform/core/EventLoopWaiters.h"

#include <QCoreApplication>
#include <QHash>

#include <mutex>

namespace {

struct Lanes {
    std::mutex guard;
    QHash<QString, std::weak_ptr<const FileLane::Pass>> taken;
};

// Never freed, like the pool a pass may be let go on: a read still held by a mount at exit returns never.
Lanes &lanes()
{
    static Lanes *const made = new Lanes;
    return *made;
}

// Made on the main thread, by the first wait or the first wake-up posted there.
EventLoopWaiters &waiters()
{
    static EventLoopWaiters *const made = new EventLoopWaiters;
    return *made;
}

} // namespace

FileLane::Pass::~Pass()
{
    if (m_path.isEmpty())
        return;
    {
        const std::lock_guard lock(lanes().guard);
        lanes().taken.remove(m_path);
    }
    // The waiters are the main thread's; a read lets its pass go on a pool thread.
    if (QCoreApplication *application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, [] { waiters().wakeAll(); }, Qt::QueuedConnection);
}

FileLane::Held FileLane::tryTake(const QString &path)
{
    if (path.isEmpty())
        return Held(new Pass(path));
    const std::lock_guard lock(lanes().guard);
    if (lanes().taken.contains(path))
        return nullptr;
    Held pass(new Pass(path));
    lanes().taken.insert(path, pass);
    return pass;
}

QCoro::Task<FileLane::Held> FileLane::take(QString path)
{
    for (;;) {
        if (Held pass = tryTake(path))
            co_return pass;
        co_await waiters().wait();
    }
}

bool FileLane::isFree(const QString &path)
{
    const std::lock_guard lock(lanes().guard);
    return !lanes().taken.contains(path);
}

std::weak_ptr<const FileLane::Pass> FileLane::holder(const QString &path)
{
    const std::lock_guard lock(lanes().guard);
    return lanes().taken.value(path);
}

QCoro::Task<> FileLane::untilFree(QString path)
{
    while (!isFree(path))
        co_await waiters().wait();
}
