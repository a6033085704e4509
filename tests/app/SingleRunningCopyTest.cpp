#include "app/MainWindow.h"
#include "app/TessaruneApp.h"
#include "platform/lifecycle/ProcessEnd.h"
#include "platform/lifecycle/SingleInstance.h"
#include "ui/common/UiStoreFixture.h"
#include "ui/design/DestructiveAlert.h"
#include "ui/services/SoftwareUpdateController.h"

#include "store/StoreTestSupport.h"

#include "common/TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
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

// Where the user confirms "退出".
enum class QuitQuestion { quitCommand, lastWindowClose };

struct ConfirmedQuitRow {
    const char *name;
    QuitQuestion question;
};

const ConfirmedQuitRow confirmedQuitRows[] = {
    {.name = "quitCommand", .question = QuitQuestion::quitCommand},
    {.name = "lastWindowClose", .question = QuitQuestion::lastWindowClose},
};

class ConfirmedQuitTest : public SingleRunningCopyTest, public testing::WithParamInterface<ConfirmedQuitRow>
{
};

// The user confirms "退出" in this test process, which holds the data folder as a running copy does, and
// launches again at once: the launch's request comes before the quit has run, and is answered as by a copy
// that is ending. The real launch then waits for this copy to go and opens its own window.
TEST_P(ConfirmedQuitTest, ALaunchRightAfterTheQuitIsConfirmedWaitsAndOpensItsOwnWindow)
{
    UiStoreFixture fixture;
    const std::unique_ptr<SoftwareUpdateController> updater = SoftwareUpdateController::live(false);
    auto running = std::make_unique<SingleInstance>(dataFolder());
    ASSERT_EQ(running->claim(0ms, 0ms), SingleInstance::Claim::primary);
    auto app = std::make_unique<TessaruneApp>(fixture.store(), *updater, true);
    app->serveLaunches(*running);
    MainWindow *window = app->openMainWindow();
    DeliveryStoreTestAccess::setProcessing(fixture.store(), true);
    QPointer<DestructiveAlert> question;
    if (GetParam().question == QuitQuestion::quitCommand) {
        app->quit();
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QStringLiteral("quitQuestion"))
                question = qobject_cast<DestructiveAlert *>(widget);
        }
    } else {
        window->close();
        question = window->closeQuestion();
    }
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(question));
    QTest::mouseClick(question->actionButton(), Qt::LeftButton);

    // A launch's request to come to the front, before the event loop has turned once more.
    QLocalSocket request;
    request.connectToServer(SingleInstance::serverNameFor(dataFolder()));
    QByteArray answer;
    if (request.waitForConnected(startTimeout)) {
        request.write("raise\n");
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return request.canReadLine() || request.state() == QLocalSocket::UnconnectedState; }, startTimeout));
        if (request.canReadLine())
            answer = request.readLine();
    }
    EXPECT_EQ(answer, QByteArray()) << "a copy whose quit is decided came to the front";

    // The real launch, and this copy's quit to its end.
    const std::unique_ptr<QProcess> second = launch();
    DeliveryStoreTestAccess::setProcessing(fixture.store(), false);
    app.reset();
    running.reset();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return lockHolder() == second->processId() || second->state() != QProcess::Running; }, handOverTimeout));
    ASSERT_EQ(second->state(), QProcess::Running) << second->readAllStandardError().toStdString();
    // Its window is the one a later launch brings forward.
    const std::unique_ptr<QProcess> later = launch();
    ASSERT_TRUE(later->waitForFinished(handOverTimeout));
    EXPECT_EQ(later->exitCode(), 0);
    EXPECT_EQ(second->state(), QProcess::Running);

    second->terminate();
    ASSERT_TRUE(second->waitForFinished(endTimeout));
    EXPECT_EQ(second->exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Questions, ConfirmedQuitTest, testing::ValuesIn(confirmedQuitRows),
                         [](const testing::TestParamInfo<ConfirmedQuitRow> &info) { return info.param.name; });

} // namespace
