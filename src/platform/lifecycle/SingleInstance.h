#pragma once

#include "platform/files/FileIdentity.h"
#include "platform/lifecycle/ProcessEnd.h"

#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class QLocalServer;
class QLocalSocket;

// One running copy per data folder. The first launch holds a lock file in the folder for as long as it
// runs and listens on a local socket named after the folder; a later launch on the same folder finds the
// lock held and asks, through that socket, the running copy to come to the front. A lock left by a copy
// that was killed is recognised by its process (not alive, or another program) and removed. A copy that
// holds the folder but does not answer, as a copy does once its quit is decided, is waited for: once it
// has ended, the launch takes the folder. Going, the copy stops answering first and lets go of the folder
// last, so that nothing it does on its way out can touch the next copy's socket.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    enum class Claim {
        primary,            // this launch holds the folder
        activatedRunning,   // another copy holds it and answered the request to come to the front
        runningUnreachable, // another copy holds it, did not answer and did not end in time
        unguarded,          // no lock could be made (folder not writable); the launch goes on as before
    };

    // How long a launch waits for the running copy's answer to its request to come to the front.
    static constexpr std::chrono::milliseconds runningCopyAnswerTime {std::chrono::seconds(3)};
    // How long a launch waits for a copy that holds the folder without answering: a quitting copy ends
    // within the quit's bound, and the margin lets the process go on a busy machine.
    static constexpr std::chrono::milliseconds quittingCopyEndTime =
        ProcessEnd::quitBound + std::chrono::seconds(2);

    explicit SingleInstance(QString dataFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the folder for this launch or, when a running copy holds it, asks that copy to come to the
    // front, waiting at most `answerTime` for its answer. A copy that does not answer is given `endTime`
    // more to end, and the folder is taken only once it has. Blocks; called before the event loop runs.
    Claim claim(std::chrono::milliseconds answerTime, std::chrono::milliseconds endTime);
    // Clearing the local records removes the data folder and the lock in it: once the folder is back,
    // this copy takes the lock again. Cheap when the lock is in place; called whenever the data changed.
    void keepHolding();
    // From now on a later launch waits for this copy to end instead of being answered. Removes the socket
    // only while it is still the one this copy made. Called the moment the launch's quit is decided, and
    // again once the event loop has ended, while the application still stands; going, this copy does it
    // too.
    void stopAnswering();

    static QString lockFileName() { return QStringLiteral(".instance.lock"); }
    // The socket's path: in the user's runtime folder, named by a hash of the data folder, so that two
    // data folders never share one and the name stays within the socket path limit.
    static QString serverNameFor(const QString &dataFolder);

Q_SIGNALS:
    // A later launch asked this copy to show its window.
    void activationRequested();

private:
    // Stops waiting for an answer early once `holder` has ended.
    bool askRunningCopy(std::chrono::milliseconds answerTime, qint64 holder) const;
    // The process that holds the lock, 0 when the lock names none, -1 when it is another machine's.
    qint64 lockHolder() const;
    bool takeLock();
    // Takes the lock of a copy that has ended while a thread of it still waits in the kernel for a drive or
    // share that stopped answering.
    bool takeOverFromEndedHolder(QLockFile &lock) const;
    void listen();
    void answer(QLocalSocket *socket);

    QString m_dataFolder;
    std::unique_ptr<QLockFile> m_lock;
    QLockFile::LockError m_lockError = QLockFile::NoError;
    QLocalServer *m_server = nullptr;
    QString m_serverName;
    FileIdentity m_socket {};
};
