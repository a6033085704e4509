#include "common/AccessibilityDesktop.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace {

// Each step (a walk of the window, a round of rebuilds) takes a second or so; the bound only keeps a
// hung program from holding the test.
constexpr int stepBound = 120000;
constexpr int rounds = 8;

const QString applicationName = QStringLiteral("tessarune-accessible-window");

// Waits for a line starting with `prefix` on the program's output; false once it ended or the bound passed.
bool awaitLine(QProcess &process, const QByteArray &prefix)
{
    for (;;) {
        while (process.canReadLine()) {
            if (process.readLine().startsWith(prefix))
                return true;
        }
        if (process.state() == QProcess::NotRunning || !process.waitForReadyRead(stepBound))
            return false;
    }
}

bool ended(QProcess &process)
{
    return process.state() == QProcess::NotRunning || process.waitForFinished(stepBound);
}

// What the sanitizers write when they find a fault in the program.
bool hasSanitizerReport(const QByteArray &errors)
{
    return errors.contains("ERROR: AddressSanitizer") || errors.contains("runtime error:");
}

// The inbox with an open detail beside the settings, as a launch sets them up, on a display and buses
// of the test's own. Two real AT-SPI clients read it: one walks the whole window again and again; the
// other counts every element's children, lets a round of rebuilds pass (another task selected, its
// detail rebuilt; every second round a new breakpoint, the settings page rebuilt too) and then asks
// for each child by the number it counted, as a screen reader's request that arrives after the window
// changed. Some rounds hide the detail's scroll bar, so such a request names a child no longer there.
// The window stays up through every round and the sanitizers find nothing.
TEST(AccessibilityClientTest, ClientsReadTheWindowWhileTheDetailAndTheSettingsAreRebuilt)
{
#if !defined(TESSARUNE_TEST_ACCESSIBILITY_WALKER) || !defined(TESSARUNE_TEST_ACCESSIBLE_WINDOW)
    GTEST_SKIP() << "built without libatspi (libatspi2.0-dev, scripts/install-deps)";
#else
    const AccessibilityDesktop desktop;
    if (!desktop.failure().isEmpty())
        GTEST_SKIP() << desktop.failure().toStdString();

    QProcess window;
    window.setProcessEnvironment(desktop.environment());
    window.start(QStringLiteral(TESSARUNE_TEST_ACCESSIBLE_WINDOW), {});
    ASSERT_TRUE(awaitLine(window, "tessarune-accessible-window: window up")) << window.readAllStandardError().toStdString();

    QProcess freeWalker;
    freeWalker.setProcessEnvironment(desktop.environment());
    freeWalker.start(QStringLiteral(TESSARUNE_TEST_ACCESSIBILITY_WALKER), {applicationName, QStringLiteral("free")});
    QProcess steppedWalker;
    steppedWalker.setProcessEnvironment(desktop.environment());
    steppedWalker.start(QStringLiteral(TESSARUNE_TEST_ACCESSIBILITY_WALKER), {applicationName, QStringLiteral("stepped")});
    ASSERT_TRUE(awaitLine(freeWalker, "walked")) << freeWalker.readAllStandardError().toStdString();

    int roundsDone = 0;
    for (; roundsDone < rounds; ++roundsDone) {
        if (!awaitLine(steppedWalker, "counted"))
            break;
        window.write("round\n");
        if (!awaitLine(window, "tessarune-accessible-window: round done"))
            break;
        steppedWalker.write("\n");
        if (!awaitLine(steppedWalker, "read"))
            break;
    }
    window.closeWriteChannel();
    const bool windowEnded = ended(window);
    const QByteArray windowErrors = window.readAllStandardError();
    freeWalker.closeWriteChannel();
    steppedWalker.closeWriteChannel();
    EXPECT_TRUE(ended(freeWalker));
    EXPECT_TRUE(ended(steppedWalker));

    EXPECT_EQ(roundsDone, rounds) << windowErrors.toStdString();
    ASSERT_TRUE(windowEnded);
    EXPECT_EQ(window.exitStatus(), QProcess::NormalExit) << windowErrors.toStdString();
    EXPECT_EQ(window.exitCode(), 0) << windowErrors.toStdString();
    EXPECT_FALSE(hasSanitizerReport(windowErrors)) << windowErrors.toStdString();
#endif
}

} // namespace
