#pragma once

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
// that was killed is recognised by its process (not alive, or another program) and removed.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    enum class Claim {
        primary,            // this launch holds the folder
        activatedRunning,   // another copy holds it and answered the request to come to the front
        runningUnreachable, // another copy holds it and did not answer in time
        unguarded,          // no lock could be made (folder not writable); the launch goes on as before
    };

    explicit SingleInstance(QString dataFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the folder for this launch or, when a running copy holds it, asks that copy to come to the
    // front, waiting at most `answerTime` for its answer. Blocks; called before the event loop runs.
    Claim claim(std::chrono::milliseconds answerTime);
    // Clearing the local records removes the data folder and the lock in it: once the folder is back,
    // this copy takes the lock again. Cheap when the lock is in place; called whenever the data changed.
    void keepHolding();

    static QString lockFileName() { return QStringLiteral(".instance.lock"); }
    // The socket's path: in the user's runtime folder, named by a hash of the data folder, so that two
    // data folders never share one and the name stays within the socket path limit.
    static QString serverNameFor(const QString &dataFolder);

Q_SIGNALS:
    // A later launch asked this copy to show its window.
    void activationRequested();

private:
    bool askRunningCopy(std::chrono::milliseconds answerTime) const;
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
};
