#include "platform/lifecycle/SingleInstance.h"

#include "common/TestSupport.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtCore/qtestsupport_core.h>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Claim = SingleInstance::Claim;

// A later launch claims from another thread, as another process would, while this thread's event loop
// lets the running copy answer.
Claim claimWhileRunning(SingleInstance &later, std::chrono::milliseconds answerTime)
{
    QThreadPool pool;
    QFuture<Claim> claim = QtConcurrent::run(&pool, [&later, answerTime] { return later.claim(answerTime, 0s); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return claim.isFinished(); }, 20000));
    return claim.result();
}

class SingleInstanceTest : public testing::Test
{
protected:
    QString dataFolder() const { return m_home.path() + QStringLiteral("/data/泰萨伦"); }

    QTemporaryDir m_home;
};

TEST_F(SingleInstanceTest, ALaterClaimOnTheSameFolderBringsTheRunningCopyForwardAndTakesNothing)
{
    SingleInstance running(dataFolder());
    ASSERT_EQ(running.claim(3s, 0s), Claim::primary);
    int activations = 0;
    QObject::connect(&running, &SingleInstance::activationRequested, [&activations] { ++activations; });

    SingleInstance later(dataFolder());
    EXPECT_EQ(claimWhileRunning(later, 10s), Claim::activatedRunning);
    EXPECT_EQ(activations, 1);

    // The running copy still holds the folder for the next launch.
    SingleInstance another(dataFolder());
    EXPECT_EQ(claimWhileRunning(another, 10s), Claim::activatedRunning);
    EXPECT_EQ(activations, 2);
}

// A data folder that cannot be made (a file holds its name) guards nothing: the launch goes on as before.
TEST_F(SingleInstanceTest, AFolderThatCannotBeMadeLeavesTheLaunchUnguarded)
{
    writeTestFile(dataFolder(), "not a folder");
    SingleInstance launch(dataFolder());
    EXPECT_EQ(launch.claim(300ms, 0s), Claim::unguarded);
    EXPECT_EQ(readTestFile(dataFolder()), QByteArrayLiteral("not a folder"));
}

TEST_F(SingleInstanceTest, TheFolderIsFreeAgainOnceTheRunningCopyEnds)
{
    {
        SingleInstance running(dataFolder());
        ASSERT_EQ(running.claim(3s, 0s), Claim::primary);
        EXPECT_TRUE(QFileInfo::exists(dataFolder() + QLatin1Char('/') + SingleInstance::lockFileName()));
    }
    EXPECT_FALSE(QFileInfo::exists(dataFolder() + QLatin1Char('/') + SingleInstance::lockFileName()));
    SingleInstance next(dataFolder());
    EXPECT_EQ(next.claim(3s, 0s), Claim::primary);
}

TEST_F(SingleInstanceTest, TheRunningCopyHoldsTheFolderAgainAfterTheLocalRecordsWereCleared)
{
    SingleInstance running(dataFolder());
    ASSERT_EQ(running.claim(3s, 0s), Claim::primary);
    int activations = 0;
    QObject::connect(&running, &SingleInstance::activationRequested, [&activations] { ++activations; });
    const QString lockPath = dataFolder() + QLatin1Char('/') + SingleInstance::lockFileName();

    // Clearing removes the whole folder, then makes it anew.
    ASSERT_TRUE(QDir(dataFolder()).removeRecursively());
    running.keepHolding();
    EXPECT_FALSE(QFileInfo::exists(dataFolder()));
    ASSERT_TRUE(QDir().mkpath(dataFolder()));
    running.keepHolding();
    qint64 holder = 0;
    EXPECT_TRUE(QLockFile(lockPath).getLockInfo(&holder, nullptr, nullptr));
    EXPECT_EQ(holder, QCoreApplication::applicationPid());

    SingleInstance later(dataFolder());
    EXPECT_EQ(claimWhileRunning(later, 10s), Claim::activatedRunning);
    EXPECT_EQ(activations, 1);
    // Holding it already, the copy leaves the lock as it is.
    const QDateTime taken = QFileInfo(lockPath).lastModified();
    running.keepHolding();
    EXPECT_EQ(QFileInfo(lockPath).lastModified(), taken);
}

TEST_F(SingleInstanceTest, ALockAndSocketLeftByAKilledCopyDoNotBlockTheNextLaunch)
{
    // A process that has ended leaves its number in the lock file, and its socket name taken.
    QProcess ended;
    ended.start(QStringLiteral("/bin/true"), {});
    ASSERT_TRUE(ended.waitForStarted(10000));
    const qint64 endedProcess = ended.processId();
    ASSERT_TRUE(ended.waitForFinished(10000));
    const QString lockPath = dataFolder() + QLatin1Char('/') + SingleInstance::lockFileName();
    writeTestFile(lockPath, QByteArray::number(endedProcess) + "\ntessarune\n"
                                + QSysInfo::machineHostName().toUtf8() + "\n");
    writeTestFile(SingleInstance::serverNameFor(dataFolder()), "left over");

    SingleInstance next(dataFolder());
    ASSERT_EQ(next.claim(3s, 0s), Claim::primary);
    int activations = 0;
    QObject::connect(&next, &SingleInstance::activationRequested, [&activations] { ++activations; });
    SingleInstance later(dataFolder());
    EXPECT_EQ(claimWhileRunning(later, 10s), Claim::activatedRunning);
    EXPECT_EQ(activations, 1);
}

TEST_F(SingleInstanceTest, ACopyThatHoldsTheFolderButDoesNotAnswerIsReportedAsRunning)
{
    // This process holds the lock as a live copy would, with no socket to answer on.
    QDir().mkpath(dataFolder());
    QLockFile held(dataFolder() + QLatin1Char('/') + SingleInstance::lockFileName());
    ASSERT_TRUE(held.tryLock(0));

    SingleInstance later(dataFolder());
    EXPECT_EQ(later.claim(300ms, 300ms), Claim::runningUnreachable);
    EXPECT_TRUE(held.isLocked());
    EXPECT_TRUE(QFileInfo::exists(dataFolder() + QLatin1Char('/') + SingleInstance::lockFileName()));
}

// A copy that no longer answers, as one whose quit has ended its event loop, ends a moment later: the
// launch waits for it and takes the folder once it has ended.
TEST_F(SingleInstanceTest, ACopyThatNoLongerAnswersIsWaitedForAndTheFolderTakenOnceItHasEnded)
{
    QProcess holder;
    holder.start(QStringLiteral("sleep"), {QStringLiteral("1")});
    ASSERT_TRUE(holder.waitForStarted(10000));
    const qint64 holderProcess = holder.processId();
    // Its lock, as the holder would have written it: Qt counts it as running while the process is.
    const QString program = QFileInfo(QStringLiteral("/proc/%1/exe").arg(holderProcess)).symLinkTarget();
    writeTestFile(dataFolder() + QLatin1Char('/') + SingleInstance::lockFileName(),
                  QByteArray::number(holderProcess) + '\n' + QFileInfo(program).fileName().toUtf8() + '\n'
                      + QSysInfo::machineHostName().toUtf8() + '\n');

    // Claimed on a thread of its own, as another process would, while this thread's event loop sees the
    // holder end.
    struct Outcome {
        Claim claim = Claim::unguarded;
        bool holderHadEnded = false;
        qint64 lockHolder = 0;
    };
    QThreadPool pool;
    QFuture<Outcome> claim = QtConcurrent::run(&pool, [&] {
        SingleInstance later(dataFolder());
        Outcome outcome {.claim = later.claim(300ms, 120s), .holderHadEnded = processHasExited(holderProcess)};
        QLockFile(dataFolder() + QLatin1Char('/') + SingleInstance::lockFileName()).getLockInfo(&outcome.lockHolder, nullptr, nullptr);
        return outcome;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return claim.isFinished(); }, 180000));
    EXPECT_EQ(claim.result().claim, Claim::primary);
    EXPECT_TRUE(claim.result().holderHadEnded) << "the folder was taken while its holder still ran";
    EXPECT_EQ(claim.result().lockHolder, QCoreApplication::applicationPid());
    holder.waitForFinished(10000);
}

// A copy that goes removes its socket, but not one that another copy put under the name meanwhile, as
// one that took the folder after it was cleared does.
TEST_F(SingleInstanceTest, AGoingCopyRemovesOnlyItsOwnSocket)
{
    const QString name = SingleInstance::serverNameFor(dataFolder());
    {
        SingleInstance going(dataFolder());
        ASSERT_EQ(going.claim(3s, 0s), Claim::primary);
        EXPECT_TRUE(QFileInfo::exists(name));
    }
    EXPECT_FALSE(QFileInfo::exists(name));

    SingleInstance going(dataFolder());
    ASSERT_EQ(going.claim(3s, 0s), Claim::primary);
    // Listening moves the new socket over the name, as a copy does.
    QLocalServer other;
    other.setSocketOptions(QLocalServer::UserAccessOption);
    ASSERT_TRUE(other.listen(name));
    going.stopAnswering();
    QLocalSocket probe;
    probe.connectToServer(name);
    EXPECT_TRUE(probe.waitForConnected(10000));
}

TEST_F(SingleInstanceTest, EachDataFolderHasItsOwnShortSocketName)
{
    QDir().mkpath(dataFolder());
    const QString other = m_home.path() + QStringLiteral("/other/泰萨伦");
    QDir().mkpath(other);
    const QString name = SingleInstance::serverNameFor(dataFolder());
    EXPECT_FALSE(name.isEmpty());
    EXPECT_NE(name, SingleInstance::serverNameFor(other));
    // Another spelling of the same folder meets the same copy.
    EXPECT_EQ(name, SingleInstance::serverNameFor(m_home.path() + QStringLiteral("/data/./../data/泰萨伦")));
    // sockaddr_un holds 108 bytes with the terminating zero.
    EXPECT_LT(QFile::encodeName(name).size(), 108);
}

} // namespace
