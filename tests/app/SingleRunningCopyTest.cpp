#include "platform/lifecycle/ProcessEnd.h"
#include "platform/lifecycle/SingleInstance.h"

#include "common/TestSupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <utility>

namespace {

using namespace std::chrono_literals;

// What the waits allow on top of the program's own bounds: a sanitized start of the program on a machine
// busy with other work. A wait ends as soon as what it waits for is there, so the margin costs nothing.
constexpr std::chrono::milliseconds busyMachineMargin = 60s;
// Until a launch has started, has taken the data folder or has written what its start-up writes.
constexpr int startTimeout = int(busyMachineMargin.count());
// Until a launch that found the folder held has ended: it waits for the running copy's answer and, when
// none comes, for that copy to end.
constexpr int handOverTimeout =
    int((SingleInstance::runningCopyAnswerTime + SingleInstance::quittingCopyEndTime + busyMachineMargin).count());
// Until a copy asked to end, or killed, has ended.
constexpr int endTimeout = int((ProcessEnd::quitBound + busyMachineMargin).count());

// The real program started as a user would, twice and more, in one home of its own.
class SingleRunningCopyTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(QFileInfo(executable()).isExecutable()) << executable().toStdString();
    }

    static QString executable()
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/../tessarune");
    }

    QString dataFolder() const { return m_home.path() + QStringLiteral("/.local/share/泰萨伦"); }
    QString lockPath() const { return dataFolder() + QLatin1Char('/') + SingleInstance::lockFileName(); }

    std::unique_ptr<QProcess> launch() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.path() + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path() + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.path() + QStringLiteral("/.cache"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.remove(QStringLiteral("TESSARUNE_RUNNING_TESTS"));
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        auto program = std::make_unique<QProcess>();
        program->setProcessEnvironment(environment);
        program->start(executable(), {});
        EXPECT_TRUE(program->waitForStarted(startTimeout));
        return program;
    }

    // The copy that holds the data folder, by the process number in its lock.
    qint64 lockHolder() const
    {
        qint64 holder = 0;
        QLockFile(lockPath()).getLockInfo(&holder, nullptr, nullptr);
        return holder;
    }

    // Every item of the data folder, hidden ones included: name, size, modification time and content.
    QStringList dataListing() const
    {
        QStringList listing {QFileInfo(dataFolder()).lastModified().toString(Qt::ISODateWithMs)};
        QDirIterator items(dataFolder(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDirIterator::Subdirectories);
        while (items.hasNext()) {
            const QFileInfo item(items.next());
            QFile file(item.filePath());
            const QByteArray content = item.isFile() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            listing.append(item.filePath() + QLatin1Char(' ') + QString::number(item.size()) + QLatin1Char(' ')
                           + item.lastModified().toString(Qt::ISODateWithMs) + QLatin1Char(' ')
                           + QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()));
        }
        listing.sort();
        return listing;
    }

    // The running copy's start-up has written what it writes when the listing no longer changes.
    QStringList settledDataListing() const
    {
        QStringList listing = dataListing();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                QTest::qWait(300);
                const QStringList again = dataListing();
                return std::exchange(listing, again) == again;
            },
            startTimeout));
        return listing;
    }

    QTemporaryDir m_home;
};

TEST_F(SingleRunningCopyTest, ASecondLaunchHandsOverAndTouchesNothingAndAKilledCopyBlocksNoLaunch)
{
    const std::unique_ptr<QProcess> first = launch();
    EXPECT_TRUE(QTest::qWaitFor([&] { return lockHolder() == first->processId(); }, startTimeout));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo::exists(dataFolder() + QStringLiteral("/delivery-tasks-v1.json")); }, startTimeout));
    const QStringList before = settledDataListing();

    // The second asks the first to come forward; the first's answer is its exit code 0.
    const std::unique_ptr<QProcess> second = launch();
    ASSERT_TRUE(second->waitForFinished(handOverTimeout));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(dataListing(), before);
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(lockHolder(), first->processId());

    // Killed, the first leaves its lock and socket behind; the next launch starts all the same.
    first->kill();
    ASSERT_TRUE(first->waitForFinished(endTimeout));
    ASSERT_TRUE(QFileInfo::exists(lockPath()));
    const std::unique_ptr<QProcess> next = launch();
    EXPECT_TRUE(QTest::qWaitFor([&] { return lockHolder() == next->processId(); }, startTimeout));
    EXPECT_EQ(next->state(), QProcess::Running);
    // And it answers a later launch on the socket the killed copy had left.
    const std::unique_ptr<QProcess> later = launch();
    ASSERT_TRUE(later->waitForFinished(handOverTimeout));
    EXPECT_EQ(later->exitCode(), 0);
    EXPECT_EQ(next->state(), QProcess::Running);

    next->terminate();
    ASSERT_TRUE(next->waitForFinished(endTimeout));
    EXPECT_EQ(next->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(next->exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(lockPath()));
}

TEST_F(SingleRunningCopyTest, ACopyThatDoesNotAnswerIsReportedAsRunningAndItsDataLeftAlone)
{
    // This test process holds the data folder as a live copy would, with no socket to answer on.
    writeTestFile(dataFolder() + QStringLiteral("/delivery-tasks-v1.json"), "[]");
    QLockFile held(lockPath());
    ASSERT_TRUE(held.tryLock(0));
    const QStringList before = dataListing();

    // It asks, then waits for the holder to end, as for a copy whose quit is under way, and gives up.
    const std::unique_ptr<QProcess> second = launch();
    ASSERT_TRUE(second->waitForFinished(handOverTimeout));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(second->readAllStandardError()).contains(QStringLiteral("泰萨伦已在运行")));
    EXPECT_EQ(dataListing(), before);
}

} // namespace
