#include "platform/lifecycle/SingleInstance.h"

#include "platform/files/FileSystemError.h"
#include "platform/files/PosixFiles.h"
#include "platform/files/SafeFiles.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QScopeGuard>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QByteArray activationRequest = QByteArrayLiteral("raise\n");
const QByteArray activationAnswer = QByteArrayLiteral("ok\n");
// Longer than any request; a peer that sends more without a line end is dropped.
constexpr qint64 longestRequest = 64;

enum class Presence { absent, running, ended };

// Whether the process runs. It has ended once its first thread, which in this program ends only with the
// whole process, is gone. A thread inside a call that a drive or share which stopped answering has taken
// cannot die before the call returns, and keeps the process in the kernel's list until then, but it never
// runs the program's code again.
Presence presenceOf(qint64 processID)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(processID));
    if (!status.open(QIODevice::ReadOnly))
        return Presence::absent;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("State:"))
            return line.mid(6).trimmed().startsWith('Z') ? Presence::ended : Presence::running;
    }
    return Presence::absent;
}

// A test holds the ending copy here, the folder let go of and the process not yet ended, by naming a pipe
// that nobody writes: opening it waits for the test. Unset, as outside the tests, nothing waits.
void holdAfterLettingGo()
{
    const QString hold = qEnvironmentVariable("TESSARUNE_TEST_HOLD_AFTER_LETTING_GO");
    if (!hold.isEmpty())
        QFile(hold).open(QIODevice::ReadOnly);
}

} // namespace

SingleInstance::SingleInstance(QString dataFolder, QObject *parent)
    : QObject(parent), m_dataFolder(std::move(dataFolder))
{
}

SingleInstance::~SingleInstance()
{
    // Before the lock goes: while this copy holds the folder, the socket is its own.
    stopAnswering();
    if (!m_lock)
        return;
    m_lock.reset();
    holdAfterLettingGo();
}

QString SingleInstance::serverNameFor(const QString &dataFolder)
{
    const QString runtimeFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtimeFolder.isEmpty())
        return {};
    const QString canonical = QFileInfo(dataFolder).canonicalFilePath();
    const QByteArray key = (canonical.isEmpty() ? QFileInfo(dataFolder).absoluteFilePath() : canonical).toUtf8();
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32);
    return runtimeFolder + QStringLiteral("/tessarune-") + QString::fromLatin1(digest);
}

SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds answerTime, std::chrono::milliseconds endTime)
{
    try {
        SafeFiles::createPrivateDirectory(m_dataFolder);
    } catch (const std::exception &) {
        return Claim::unguarded;
    }
    if (takeLock()) {
        listen();
        return Claim::primary;
    }
    if (m_lockError != QLockFile::LockFailedError)
        return Claim::unguarded;
    qint64 holder = lockHolder();
    if (askRunningCopy(answerTime, holder))
        return Claim::activatedRunning;
    if (holder < 0)
        return Claim::runningUnreachable;

    // A copy whose quit has ended its event loop answers no more, but holds the folder until its process
    // ends, which its quit's bound ensures. The folder is taken only then: a copy in its last moments may
    // have let go of the lock already.
    const QDeadlineTimer deadline(endTime);
    while (true) {
        if (holder == 0 || presenceOf(holder) != Presence::running) {
            if (takeLock()) {
                listen();
                return Claim::primary;
            }
            if (m_lockError != QLockFile::LockFailedError)
                return Claim::unguarded;
            // Another launch took the folder first; it answers once its event loop runs.
            const qint64 next = lockHolder();
            if (next != holder) {
                holder = next;
                if (askRunningCopy(answerTime, holder))
                    return Claim::activatedRunning;
                if (holder < 0)
                    return Claim::runningUnreachable;
            }
        }
        if (deadline.hasExpired())
            return Claim::runningUnreachable;
        QThread::msleep(50);
    }
}

qint64 SingleInstance::lockHolder() const
{
    qint64 holder = 0;
    QString host;
    QString application;
    if (!QLockFile(m_dataFolder + QLatin1Char('/') + lockFileName()).getLockInfo(&holder, &host, &application))
        return 0;
    return host == QSysInfo::machineHostName() ? holder : -1;
}

bool SingleInstance::takeLock()
{
    auto lock = std::make_unique<QLockFile>(m_dataFolder + QLatin1Char('/') + lockFileName());
    // The lock lasts as long as the launch, so its age says nothing: only a holder that is no longer
    // running (another process under its number, or another boot) makes it stale.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        m_lockError = lock->error();
        if (m_lockError != QLockFile::LockFailedError || !takeOverFromEndedHolder(*lock))
            return false;
        m_lockError = QLockFile::NoError;
    }
    m_lock = std::move(lock);
    return true;
}

bool SingleInstance::takeOverFromEndedHolder(QLockFile &lock) const
{
    // Qt counts such a holder as running, and its lock on the file lasts as long as the process does.
    // Under the data folder's own lock, so that two launches never both take over from it.
    const int folder = ::open(QFile::encodeName(m_dataFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    const auto closeFolder = qScopeGuard([folder] { ::close(folder); });
    if (::flock(folder, LOCK_EX) != 0)
        return false;
    if (lock.tryLock(0))
        return true;
    const qint64 holder = lockHolder();
    if (holder <= 0 || presenceOf(holder) != Presence::ended)
        return false;
    QFile::remove(lock.fileName());
    return lock.tryLock(0);
}

void SingleInstance::keepHolding()
{
    if (!m_lock || QFileInfo::exists(m_lock->fileName()) || !QFileInfo(m_dataFolder).isDir())
        return;
    // The lock's file went with the folder: letting go of the old lock finds nothing left to remove.
    m_lock.reset();
    takeLock();
}

bool SingleInstance::askRunningCopy(std::chrono::milliseconds answerTime, qint64 holder) const
{
    const QString name = serverNameFor(m_dataFolder);
    if (name.isEmpty())
        return false;
    const QDeadlineTimer deadline(answerTime);
    // The running copy takes the lock a moment before it listens: try again until the deadline.
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (!socket.waitForConnected(int(deadline.remainingTime()))) {
            if (holder > 0 && presenceOf(holder) != Presence::running)
                return false;
            QThread::msleep(50);
            continue;
        }
        socket.write(activationRequest);
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
        QByteArray answer;
        while (!answer.endsWith('\n') && answer.size() < longestRequest) {
            if (!socket.waitForReadyRead(int(deadline.remainingTime())))
                return false;
            answer += socket.readAll();
        }
        return answer == activationAnswer;
    }
    return false;
}

void SingleInstance::listen()
{
    const QString name = serverNameFor(m_dataFolder);
    if (name.isEmpty())
        return;
    // The server listens under a name of this process's own, and the socket then takes the shared name,
    // replacing one that a copy which was killed left: closing, the server removes the name it listened
    // under, and by then the shared name may be another copy's.
    const QString ownName = name + QLatin1Char('.') + QString::number(QCoreApplication::applicationPid());
    // One left under this name is a killed copy's whose process ID this one has now.
    QLocalServer::removeServer(ownName);
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(ownName)) {
        delete server;
        return;
    }
    try {
        const std::optional<FileStatus> socket = PosixFiles::status(ownName);
        if (!socket) {
            delete server;
            return;
        }
        PosixFiles::rename(ownName, name);
        m_socket = socket->identity;
    } catch (const FileSystemError &) {
        delete server;
        return;
    }
    m_server = server;
    m_serverName = name;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
        }
    });
}

void SingleInstance::stopAnswering()
{
    if (!m_server)
        return;
    // Its own name is gone already: closing removes nothing, and the requests under way go with it.
    delete m_server;
    m_server = nullptr;
    // While this copy holds the folder no other copy listens there; the check matters should the folder
    // have been cleared and taken by another launch meanwhile.
    try {
        const std::optional<FileStatus> socket = PosixFiles::status(m_serverName);
        if (socket && socket->identity == m_socket)
            PosixFiles::unlink(m_serverName);
    } catch (const FileSystemError &) {
        // Left behind, the socket is replaced by the next copy's.
    }
}

void SingleInstance::answer(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > longestRequest)
            socket->abort();
        return;
    }
    const QByteArray request = socket->readLine(longestRequest);
    if (request != activationRequest) {
        socket->abort();
        return;
    }
    Q_EMIT activationRequested();
    socket->write(activationAnswer);
    socket->disconnectFromServer();
}
