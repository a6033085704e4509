/*
 * Answers the kernel's permission events for opens in one folder from the event loop, allowing
 * each except the one that holds() picks, whose descriptor waits in m_held. The constructor ends
 * either with a working notifier or with m_failure set and m_notifications at -1. An opener stays
 * blocked until its event is answered or the group closes, so the event loop must keep running
 * while the watch lasts.
 */
#include "CaseFolderCopyHold.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/fanotify.h>
#include <unistd.h>

namespace {

// Takes over the descriptor: the kernel finds the waiting open by this number, so it is closed
// only after the reply is written.
void answer(int notifications, int file, unsigned int response)
{
    const fanotify_response reply{.fd = file, .response = response};
    // A lost answer lets the kernel wait; the next answer or the close of the group frees it.
    [[maybe_unused]] const ssize_t written = ::write(notifications, &reply, sizeof reply);
    ::close(file);
}

QString pathOf(int file)
{
    return QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(file));
}

} // namespace

// The path is made canonical because holds() compares it as text with the resolved path from
// /proc; a folder named through a symbolic link would never match.
CaseFolderCopyHold::CaseFolderCopyHold(const QString &folder) : m_folder(QFileInfo(folder).canonicalFilePath())
{
    m_notifications = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY | O_LARGEFILE);
    if (m_notifications < 0) {
        m_failure = QStringLiteral("file access notifications are not available: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    // FAN_EVENT_ON_CHILD brings in opens of the folder's direct children, not those inside its
    // subfolders.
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

CaseFolderCopyHold::~CaseFolderCopyHold()
{
    release();
}

void CaseFolderCopyHold::release()
{
    // The notifier goes before its descriptor is closed, and the answers need the group still
    // open. A second call finds nothing held and -1, so the destructor may follow an explicit
    // release().
    m_notifier.reset();
    for (const int file : std::as_const(m_held))
        answer(m_notifications, file, FAN_ALLOW);
    m_held.clear();
    if (m_notifications >= 0)
        ::close(m_notifications);
    m_notifications = -1;
}

bool CaseFolderCopyHold::holds(const QString &path) const
{
    static const QRegularExpression temporary(QStringLiteral("^\\.tessarune-[0-9a-f-]{36}\\.tmp$"));
    // One open is held at a time. Hidden files are not listed below, so temporaries do not count:
    // in an empty folder the first copy passes, and the next is held once a visible file stands
    // there.
    if (!m_held.isEmpty() || QFileInfo(path).path() != m_folder || !temporary.match(QFileInfo(path).fileName()).hasMatch())
        return false;
    // Listing the folder opens no file in it.
    return !QDir(m_folder).entryList(QDir::Files).isEmpty();
}

void CaseFolderCopyHold::answerEvents()
{
    alignas(fanotify_event_metadata) char buffer[4096];
    for (;;) {
        const ssize_t length = ::read(m_notifications, buffer, sizeof buffer);
        // The descriptor does not block, so a read without pending events fails and ends the loop.
        if (length <= 0)
            return;
        auto *event = reinterpret_cast<fanotify_event_metadata *>(buffer);
        for (ssize_t left = length; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
            // An event without a descriptor, such as a queue overflow, has no open to answer.
            if (event->fd < 0)
                continue;
            if ((event->mask & FAN_OPEN_PERM) && holds(pathOf(event->fd)))
                m_held.append(event->fd);
            else if (event->mask & FAN_OPEN_PERM)
                answer(m_notifications, event->fd, FAN_ALLOW);
            else
                ::close(event->fd);
        }
    }
}
