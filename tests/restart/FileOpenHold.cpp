/*
 * Counts the opens of one file name in a watched folder and withholds the kernel's answer to the
 * one that comes after the allowed number. Events arrive through a socket notifier, so other
 * programs' opens in the folder wait until this process's event loop handles them. A failed setup
 * leaves m_failure set and no notifier, and nothing is ever held.
 */
#include "FileOpenHold.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/fanotify.h>
#include <unistd.h>

// The name is compared without its folder, and the folder must be canonical to equal the resolved
// path read from /proc.
FileOpenHold::FileOpenHold(const QString &folder, QString fileName, int opensLetThrough)
    : m_folder(QFileInfo(folder).canonicalFilePath()), m_fileName(std::move(fileName)), m_opensLetThrough(opensLetThrough)
{
    // FAN_CLASS_CONTENT is a class that may receive permission events; FAN_NONBLOCK lets
    // answerEvents() read until nothing is pending.
    m_notifications = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY | O_LARGEFILE);
    if (m_notifications < 0) {
        m_failure = QStringLiteral("file access notifications are not available: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    if (::fanotify_mark(m_notifications, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD, AT_FDCWD,
                        QFile::encodeName(m_folder).constData())
        != 0) {
        m_failure = QStringLiteral("cannot watch %1: %2").arg(m_folder, QString::fromLocal8Bit(std::strerror(errno)));
        ::close(m_notifications);
        m_notifications = -1;
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_notifications, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { answerEvents(); });
}

FileOpenHold::~FileOpenHold()
{
    release();
}

void FileOpenHold::release()
{
    // Stop the notifier first, then answer while the group is still open, then close it; the -1
    // makes a repeated call harmless.
    m_notifier.reset();
    for (const int file : std::as_const(m_held))
        allow(file);
    m_held.clear();
    if (m_notifications >= 0)
        ::close(m_notifications);
    m_notifications = -1;
}

void FileOpenHold::allow(int file) const
{
    const fanotify_response reply{.fd = file, .response = FAN_ALLOW};
    // A lost answer lets the kernel wait; the next answer or the close of the group frees it.
    [[maybe_unused]] const ssize_t written = ::write(m_notifications, &reply, sizeof reply);
    ::close(file);
}

void FileOpenHold::answerEvents()
{
    // The buffer is read as event records, so it needs their alignment; one read may bring
    // several.
    alignas(fanotify_event_metadata) char buffer[4096];
    for (;;) {
        const ssize_t length = ::read(m_notifications, buffer, sizeof buffer);
        if (length <= 0)
            return;
        auto *event = reinterpret_cast<fanotify_event_metadata *>(buffer);
        for (ssize_t left = length; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
            if (event->fd < 0)
                continue;
            // Nobody waits on an event without the permission bit, so its descriptor is only
            // closed.
            if (!(event->mask & FAN_OPEN_PERM)) {
                ::close(event->fd);
                continue;
            }
            const QFileInfo opened(QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(event->fd)));
            // With m_opensLetThrough at 2, the first two opens of the name lower it to 1 and 0 and
            // the third is held. While one is held, named is false, so later opens pass uncounted.
            const bool named = m_held.isEmpty() && opened.path() == m_folder && opened.fileName() == m_fileName;
            if (named && m_opensLetThrough == 0) {
                // The descriptor stays open here, since release() needs it to answer this very
                // open.
                m_held.append(event->fd);
            } else {
                if (named)
                    --m_opensLetThrough;
                allow(event->fd);
            }
        }
    }
}
