#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

#include <sys/types.h>

// A file system mounted for one test at a mount point of its own: an exFAT image on a loop device
// through exfat-fuse, the tests' own FUSE file system that keeps no inode numbers, refuses renames
// that must not replace and hard links (UnstableIdentityFileSystem), the one that keeps no
// permission bits and refuses chmod (ModelessFileSystem), or the one that stops answering on request,
// as a network mount whose server went quiet (StallingFileSystem). It is released and unmounted
// (fusermount3 -u) when the object goes, whether the test passed or not; should the test process die,
// the mounting process is told to end (and unmounts) and the loop device frees itself. Needs root,
// /dev/fuse and, for exFAT, loop devices and exfatprogs + exfat-fuse: where something is missing,
// skipReason() says what.
class TestMount
{
public:
    enum class Kind { exfatImage, unstableIdentity, modeless, stalling };
    // What a stalling file system holds: every call, as a server gone quiet, or only the flushes of files
    // and folders, as a disk slow to flush.
    enum class Holding { everyCall, flushes };

    // Makes a fresh exFAT image of `megabytes` at `imagePath`; false when mkfs.exfat is missing or fails.
    static bool makeExfatImage(const QString &imagePath, int megabytes = 16);
    // Why this machine cannot mount `kind`, or nothing when it can.
    static QString unavailableReason(Kind kind);

    // `source` is the exFAT image or the backing folder; `mountPoint` is created when missing.
    // `options` go to the tests' own file system after the mount point (ModelessFileSystem's usage).
    TestMount(Kind kind, QString source, QString mountPoint, QStringList options = {});
    ~TestMount();
    TestMount(const TestMount &) = delete;
    TestMount &operator=(const TestMount &) = delete;

    bool isMounted() const { return m_process > 0; }
    QString skipReason() const { return m_failure; }
    QString path() const { return m_mountPoint; }

    void unmount();
    // The same file system again at the same mount point (a drive plugged in again).
    bool mount();

    // A stalling file system holds every call (or only the flushes) from now on until release(), each one
    // for `limit` at most: a test whose own thread a held call blocks still ends, and fails, instead of hanging.
    void stall(std::chrono::seconds limit = std::chrono::seconds(120), Holding holding = Holding::everyCall);
    // Whether a call waits on the stall now.
    bool isHoldingACall() const;
    // The held calls go on, and new ones are answered again.
    void release();

private:
    bool mountExfat();
    bool mountProgram(const QString &program);
    bool startDaemon(const QStringList &arguments);
    bool waitUntilMounted();
    // Whether the mounting process ended (and was reaped) within the wait.
    bool waitForDaemon();
    bool isMountPointMounted() const;
    // Beside the mount point, outside the file system: while it exists, a stalling file system holds calls.
    QString stallControlPath() const { return m_mountPoint + QStringLiteral(".stall"); }
    // Made by the file system when it first holds a call.
    QString heldMarkPath() const { return stallControlPath() + QStringLiteral(".held"); }

    Kind m_kind;
    QString m_source;
    QString m_mountPoint;
    QStringList m_options;
    QString m_failure;
    pid_t m_process = -1;
    int m_loop = -1;
};
