/*
 * Helpers that let tests print Qt values, handle files, watch processes through /proc and wait for
 * conditions. The file helpers build on each other: filesBelow() lists a tree with the hash of
 * what readTestFile() returns for each file. The process helpers report one moment; to wait for a
 * state, a test can hand such a check to turnEventLoopUntil().
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

void PrintTo(const QString &value, std::ostream *stream)
{
    *stream << '"' << value.toStdString() << '"';
}

// The size is that of the whole value, while at most its first 200 bytes are printed.
void PrintTo(const QByteArray &value, std::ostream *stream)
{
    *stream << "bytes(" << value.size() << ") \"" << value.left(200).toStdString() << '"';
}

void writeTestFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed ASSERT returns from this helper only; the calling test records the failure and goes
    // on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readTestFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened looks the same as an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator walk(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        // Relative paths make the lists of two folders comparable, and the sort below removes the
        // iterator's arbitrary order.
        files.append(QDir(folder).relativeFilePath(path) + QLatin1Char(' ') + sha256Hex(readTestFile(path)));
    }
    files.sort();
    return files;
}

int threadsWaitingIn(qint64 processID, const QByteArray &kernelFunction)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(processID);
    int count = 0;
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile wchan(tasks + QLatin1Char('/') + task + QStringLiteral("/wchan"));
        // A thread that ended since the listing has no file to open and is not counted.
        if (wchan.open(QIODevice::ReadOnly) && wchan.readAll() == kernelFunction)
            ++count;
    }
    return count;
}

bool processWaitsIn(qint64 processID, const QByteArray &kernelFunction)
{
    return threadsWaitingIn(processID, kernelFunction) > 0;
}

bool processHasExited(qint64 processID)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(processID));
    if (!status.open(QIODevice::ReadOnly))
        return true;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // An ended child that nobody has reaped still has its entry, with state "Z (zombie)", and
        // counts as exited.
        if (line.startsWith("State:"))
            return line.mid(6).trimmed().startsWith('Z');
    }
    return true;
}

bool turnEventLoopUntil(const std::function<bool()> &done, std::chrono::milliseconds bound)
{
    if (done())
        return true;
    const QDeadlineTimer deadline(bound);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(std::chrono::milliseconds(10));
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    poll.start();
    loop.exec();
    // Asked once more, so a condition met just at the deadline still counts; `done` has to bear
    // repeated calls.
    return done();
}

bool queuedCallRuns()
{
    bool ran = false;
    // A queued call waits for the event loop even on the same thread, so `ran` turns true only if
    // events are delivered.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&ran] { ran = true; }, Qt::QueuedConnection);
    return turnEventLoopUntil([&ran] { return ran; });
}
