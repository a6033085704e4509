/*
 * Runs the built program as a separate process with a throwaway home, waits for its data folder,
 * checks that it stays up, then asks it to end and checks its exit.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The real program, started as a user would, in a home of its own.
TEST(ExecutableSmokeTest, StartsCreatesItsDataFolderStaysUpAndEndsCleanly)
{
    // The program is expected one folder above the test's own, so the test depends on the layout
    // of the build tree.
    const QString executable = QCoreApplication::applicationDirPath() + QStringLiteral("/../tessarune");
    ASSERT_TRUE(QFileInfo(executable).isExecutable()) << executable.toStdString();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The XDG variables are set as well as HOME because they take precedence over it; one
    // inherited from the user would lead the program to real data.
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("TESSARUNE_RUNNING_TESTS"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(executable, {});
    ASSERT_TRUE(program.waitForStarted(10000));

    const QString dataFolder = home.path() + QStringLiteral("/.local/share/泰萨伦");
    // Polls for up to 15 seconds and goes on as soon as the folder exists. The fixed wait after it
    // catches a program that creates its folder and then dies.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(dataFolder).isDir(); }, 15000));
    QTest::qWait(3000);
    EXPECT_EQ(program.state(), QProcess::Running);

    // On Unix this sends SIGTERM, a request the program must handle itself: dying from the signal
    // would be reported as CrashExit and fail the NormalExit check.
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(15000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

} // namespace
