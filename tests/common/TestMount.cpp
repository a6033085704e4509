/*
 * Mounts a FUSE file system by running its daemon as a child process, and takes it down again. The
 * constructor records what the machine lacks, or calls mount(), which leads through startDaemon()
 * to a wait until the mount table shows the mount point. m_process holds the daemon's pid and
 * m_loop the open loop device; both are -1 when unused, which lets unmount() run more than once.
 * stall() and release() steer the stalling daemon only through a control file beside the mount
 * point.
 */
#include "TestMount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

QString findProgram(const QString &name)
{
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty())
        return found;
    // File system tools often live in the sbin folders, which PATH may leave out.
    return QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                                 QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
}

// The tests' own FUSE file system of a kind; empty when it was not built.
QString fuseProgram(TestMount::Kind kind)
{
    // Each path is fixed at build time. Where its macro is undefined the branch is empty and the
    // empty string below is returned.
    if (kind == TestMount::Kind::modeless) {
#ifdef TESSARUNE_TEST_MODELESS_FUSE_PROGRAM
        return QStringLiteral(TESSARUNE_TEST_MODELESS_FUSE_PROGRAM);
#endif
    } else if (kind == TestMount::Kind::stalling) {
#ifdef TESSARUNE_TEST_STALLING_FUSE_PROGRAM
        return QStringLiteral(TESSARUNE_TEST_STALLING_FUSE_PROGRAM);
#endif
    } else {
#ifdef TESSARUNE_TEST_FUSE_PROGRAM
        return QStringLiteral(TESSARUNE_TEST_FUSE_PROGRAM);
#endif
    }
    return {};
}

// The waits below are for a daemon to come up or go away; they end as soon as it has.
constexpr int pollMilliseconds = 20;
constexpr int daemonWaitMilliseconds = 20000;

// A command line as execv takes it; the pointers stay valid while this lives.
struct ExecArguments {
    explicit ExecArguments(const QStringList &arguments)
    {
        for (const QString &argument : arguments)
            encoded.push_back(QFile::encodeName(argument));
        for (QByteArray &argument : encoded)
            pointers.push_back(argument.data());
        // execv finds the end of the argument list by this null pointer.
        pointers.push_back(nullptr);
    }

    std::vector<QByteArray> encoded;
    std::vector<char *> pointers;
};

// Runs a program to its end and tells whether it exited with 0. The first argument has to be a
// path, because execv does not search PATH; a failed exec ends the child with 127 and so counts as
// failure.
bool runQuietly(const QStringList &arguments)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ExecArguments exec(arguments);
        ::execv(exec.pointers.front(), exec.pointers.data());
        ::_exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so the wait is taken up again.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A free loop device backed by the image, which detaches itself once its last user closes it.
int attachLoopDevice(const QString &imagePath, QString &devicePath)
{
    const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    if (control < 0)
        return -1;
    int attached = -1;
    // Tests running at once may take the same free device; the loser asks again.
    for (int attempt = 0; attempt < 50 && attached < 0; ++attempt) {
        // This names a free device without reserving it; LOOP_CONFIGURE below is what claims it,
        // and fails if another process was faster.
        const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
        if (number < 0)
            break;
        const QByteArray node = "/dev/loop" + QByteArray::number(number);
        struct stat nodeStatus {};
        // The device node may not exist yet, as in a container. 7 is the loop driver's major
        // number and the device number the minor, so /dev/loop3 is 7:3.
        if (::stat(node.constData(), &nodeStatus) != 0)
            ::mknod(node.constData(), S_IFBLK | 0660, makedev(7, unsigned(number)));
        const int loop = ::open(node.constData(), O_RDWR | O_CLOEXEC);
        const int image = ::open(QFile::encodeName(imagePath).constData(), O_RDWR | O_CLOEXEC);
        if (loop >= 0 && image >= 0) {
            loop_config configuration {};
            configuration.fd = __u32(image);
            configuration.info.lo_flags = LO_FLAGS_AUTOCLEAR;
            if (::ioctl(loop, LOOP_CONFIGURE, &configuration) == 0) {
                // The descriptor has to stay open: closing the last one would detach the image
                // before the daemon opens the device. The caller owns it from here.
                attached = loop;
                devicePath = QString::fromLatin1(node);
            }
        }
        // The kernel keeps its own reference to the image once the device is configured.
        if (image >= 0)
            ::close(image);
        if (attached < 0 && loop >= 0)
            ::close(loop);
    }
    ::close(control);
    return attached;
}

} // namespace

bool TestMount::makeExfatImage(const QString &imagePath, int megabytes)
{
    const QString mkfs = findProgram(QStringLiteral("mkfs.exfat"));
    if (mkfs.isEmpty())
        return false;
    QFile image(imagePath);
    // The shift turns megabytes into bytes, 16 into 16777216. Widening first keeps 2048 and more
    // from overflowing an int.
    if (!image.open(QIODevice::WriteOnly | QIODevice::Truncate) || !image.resize(qint64(megabytes) << 20))
        return false;
    image.close();
    return runQuietly({mkfs, imagePath});
}

QString TestMount::unavailableReason(Kind kind)
{
    if (::geteuid() != 0)
        return QStringLiteral("mounting a test file system needs root");
    if (::access("/dev/fuse", R_OK | W_OK) != 0)
        return QStringLiteral("/dev/fuse is not available");
    if (kind == Kind::exfatImage) {
        if (::access("/dev/loop-control", R_OK | W_OK) != 0)
            return QStringLiteral("loop devices are not available (/dev/loop-control)");
        if (findProgram(QStringLiteral("mkfs.exfat")).isEmpty() || findProgram(QStringLiteral("mount.exfat-fuse")).isEmpty())
            return QStringLiteral("exfatprogs and exfat-fuse are not installed (scripts/install-deps)");
        return {};
    }
    if (fuseProgram(kind).isEmpty())
        return QStringLiteral("the test FUSE file system was not built (libfuse3-dev missing)");
    if (findProgram(QStringLiteral("fusermount3")).isEmpty())
        return QStringLiteral("fuse3 is not installed (scripts/install-deps)");
    return {};
}

// The mount point is cleaned because isMountPointMounted() compares it byte for byte with the
// mount table, where "/tmp/m/" stands as "/tmp/m".
TestMount::TestMount(Kind kind, QString source, QString mountPoint, QStringList options)
    : m_kind(kind)
    , m_source(std::move(source))
    , m_mountPoint(QDir::cleanPath(std::move(mountPoint)))
    , m_options(std::move(options))
{
    m_failure = unavailableReason(kind);
    if (m_failure.isEmpty())
        mount();
}

TestMount::~TestMount()
{
    unmount();
}

bool TestMount::mount()
{
    // A second daemon would overwrite the pid of the first, which could then no longer be ended.
    if (isMounted())
        return true;
    QDir().mkpath(m_mountPoint);
    return m_kind == Kind::exfatImage ? mountExfat() : mountProgram(fuseProgram(m_kind));
}

bool TestMount::mountExfat()
{
    QString device;
    // Kept in the field at once, so that unmount() closes it if the daemon fails to start.
    m_loop = attachLoopDevice(m_source, device);
    if (m_loop < 0) {
        m_failure = QStringLiteral("no loop device could be attached to the exFAT image");
        return false;
    }
    // "-d" keeps exfat-fuse in the foreground, so it stays this process's child.
    return startDaemon({findProgram(QStringLiteral("mount.exfat-fuse")), QStringLiteral("-d"), device, m_mountPoint});
}

bool TestMount::mountProgram(const QString &program)
{
    // The stalling program expects its control file right after the mount point, before any FUSE
    // options.
    const QStringList options =
        m_kind == Kind::stalling ? QStringList{stallControlPath()} + m_options : m_options;
    // "-f" keeps the daemon from moving to the background under another pid, so m_process stays
    // the process that serves the mount.
    return startDaemon(QStringList{program, m_source, m_mountPoint} + options
                       + QStringList{QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("auto_unmount")});
}

void TestMount::stall(std::chrono::seconds limit, Holding holding)
{
    // A mark left by an earlier stall would make isHoldingACall() true before any call waits.
    QFile::remove(heldMarkPath());
    // Written whole under another name and renamed into place: the file system never reads half of it.
    QSaveFile control(stallControlPath());
    if (control.open(QIODevice::WriteOnly)) {
        // The file reads "120" or "120 flushes". The daemon counts the limit from the file's
        // change time, so a further stall() starts it anew.
        control.write(QByteArray::number(qint64(limit.count())));
        if (holding == Holding::flushes)
            control.write(" flushes");
        control.commit();
    }
}

bool TestMount::isHoldingACall() const
{
    return QFileInfo::exists(heldMarkPath());
}

void TestMount::release()
{
    // The daemon looks for the file every 10 ms while it holds a call, so held calls go on shortly
    // after this returns.
    QFile::remove(stallControlPath());
}

bool TestMount::startDaemon(const QStringList &arguments)
{
    // Built before the fork: the child of a process with threads must not allocate, as another
    // thread may have held the allocator's lock.
    ExecArguments exec(arguments);

    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        m_failure = QStringLiteral("fork failed");
        return false;
    }
    if (child == 0) {
        // Should the test process die, the daemon ends too, and unmounts on its way out.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, its death signal would never arrive; a
        // changed parent pid reveals that.
        if (::getppid() != parent)
            ::_exit(1);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execv(exec.pointers.front(), exec.pointers.data());
        ::_exit(127);
    }
    m_process = child;
    if (waitUntilMounted())
        return true;
    // Ends a daemon that still runs and closes the loop device; one already reaped has m_process
    // at -1 and is not signalled.
    unmount();
    m_failure = QStringLiteral("the test file system did not mount at ") + m_mountPoint;
    return false;
}

bool TestMount::isMountPointMounted() const
{
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (!mounts.open(QIODevice::ReadOnly))
        return false;
    const QByteArray wanted = QFile::encodeName(m_mountPoint);
    for (const QByteArray &line : mounts.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The fifth field is the mount point: "41 29 0:52 / /tmp/m rw" gives "/tmp/m". The size
        // check skips the empty piece after the last newline.
        if (fields.size() > 4 && fields.at(4) == wanted)
            return true;
    }
    return false;
}

bool TestMount::waitUntilMounted()
{
    for (int waited = 0; waited < daemonWaitMilliseconds; waited += pollMilliseconds) {
        if (isMountPointMounted())
            return true;
        int status = 0;
        if (::waitpid(m_process, &status, WNOHANG) == m_process) {
            // The daemon is reaped, so its pid may be reused and must not be signalled later.
            m_process = -1;
            return false;
        }
        QThread::msleep(pollMilliseconds);
    }
    return false;
}

bool TestMount::waitForDaemon()
{
    for (int waited = 0; waited < daemonWaitMilliseconds; waited += pollMilliseconds) {
        int status = 0;
        if (::waitpid(m_process, &status, WNOHANG) == m_process)
            return true;
        QThread::msleep(pollMilliseconds);
    }
    return false;
}

void TestMount::unmount()
{
    // Held calls end first; a file system with calls under way would not unmount.
    release();
    if (m_process > 0) {
        // Unmounted, the daemon ends by itself; one whose mount would not go is told to end.
        const QString fusermount = findProgram(QStringLiteral("fusermount3"));
        const bool unmounted = !fusermount.isEmpty() && isMountPointMounted()
            && runQuietly({fusermount, QStringLiteral("-u"), m_mountPoint});
        // The steps grow harsher: a normal unmount, then SIGTERM, then a forced detach with
        // SIGKILL. Each of the first two gets up to about 20 seconds for the daemon to end.
        if (!unmounted || !waitForDaemon()) {
            ::kill(m_process, SIGTERM);
            if (!waitForDaemon()) {
                ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
                ::kill(m_process, SIGKILL);
                ::waitpid(m_process, nullptr, 0);
            }
        }
        m_process = -1;
    }
    // A daemon that ended without unmounting leaves no stale mount behind either.
    if (isMountPointMounted())
        ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
    // Closed after the daemon has gone, so this is normally the last descriptor and the device
    // lets go of the image.
    if (m_loop >= 0) {
        ::close(m_loop);
        m_loop = -1;
    }
}
