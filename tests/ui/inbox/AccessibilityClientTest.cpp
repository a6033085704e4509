#include "common/AccessibilityDesktop.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace {

// Each step (a walk of the window, a round of rebuilds) takes a second or so; the bound only keeps a
// hung program from holding the test.
constexpr int stepBound = 120000;
constexpr int rounds = 8;

const QString applicationName = QStringLiteral("tessarune-accessible-window");

// Waits for a line starting with `prefix` on the program's output, and gives the rest of it to `rest`;
// false once it ended or the bound passed.
bool awaitLine(QProcess &process, const QByteArray &prefix, QByteArray *rest = nullptr)
{
    for (;;) {
        while (process.canReadLine()) {
            const QByteArray line = process.readLine();
            if (line.startsWith(prefix)) {
                if (rest)
                    *rest = line.mid(prefix.size()).trimmed();
                return true;
            }
        }
        if (process.state() == QProcess::NotRunning || !process.waitForReadyRead(stepBound))
            return false;
    }
}

// Starts `program` on the test's desktop.
void startOn(const AccessibilityDesktop &desktop, QProcess &process, const QString &program,
             const QStringList &arguments = {})
{
    process.setProcessEnvironment(desktop.environment());
    process.start(program, arguments);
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

// A display and buses of the test's own for the client and the window it reads.
class AccessibilityClientTest : public testing::Test
{
protected:
    void SetUp() override
    {
#if !defined(TESSARUNE_TEST_ACCESSIBILITY_WALKER) || !defined(TESSARUNE_TEST_ACCESSIBLE_WINDOW) \
    || !defined(TESSARUNE_TEST_ACCESSIBLE_VIEWS)
        GTEST_SKIP() << "built without libatspi (libatspi2.0-dev, scripts/install-deps)";
#endif
        if (!desktop.failure().isEmpty())
            GTEST_SKIP() << desktop.failure().toStdString();
    }

    const AccessibilityDesktop desktop;
};

// The inbox with an open detail beside the settings, as a launch sets them up, on a display and buses
// of the test's own. Two real AT-SPI clients read it: one walks the whole window again and again; the
// other counts every element's children, lets a round of rebuilds pass (another task selected, its
// detail rebuilt; every second round a new breakpoint, the settings page rebuilt too) and then asks
// for each child by the number it counted, as a screen reader's request that arrives after the window
// changed. Some rounds hide the detail's scroll bar, so such a request names a child no longer there.
// The window stays up through every round and the sanitizers find nothing.
TEST_F(AccessibilityClientTest, ClientsReadTheWindowWhileTheDetailAndTheSettingsAreRebuilt)
{
#ifdef TESSARUNE_TEST_ACCESSIBLE_WINDOW
    QProcess window;
    startOn(desktop, window, QStringLiteral(TESSARUNE_TEST_ACCESSIBLE_WINDOW));
    ASSERT_TRUE(awaitLine(window, "tessarune-accessible-window: window up")) << window.readAllStandardError().toStdString();

    QProcess freeWalker;
    startOn(desktop, freeWalker, QStringLiteral(TESSARUNE_TEST_ACCESSIBILITY_WALKER), {applicationName, QStringLiteral("free")});
    QProcess steppedWalker;
    startOn(desktop, steppedWalker, QStringLiteral(TESSARUNE_TEST_ACCESSIBILITY_WALKER),
            {applicationName, QStringLiteral("stepped")});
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

// A tree and a list of the program's kind and Qt's file chooser, opened as the program opens one, read
// cell by cell by a client walking the whole application; then the chooser is cancelled and the views
// deleted, the tree first, while the client reads on, and the program ends through the application
// object's teardown. The list keeps the cells it keeps while the tree's go; no cell interface of a view
// that went is left in Qt's accessibility cache, where it would outlive its model; the end is clean.
TEST_F(AccessibilityClientTest, CellsReadInViewsAndAChooserGoWithThem)
{
#ifdef TESSARUNE_TEST_ACCESSIBLE_VIEWS
    QProcess window;
    startOn(desktop, window, QStringLiteral(TESSARUNE_TEST_ACCESSIBLE_VIEWS));
    ASSERT_TRUE(awaitLine(window, "tessarune-accessible-views: window up")) << window.readAllStandardError().toStdString();

    QProcess walker;
    startOn(desktop, walker, QStringLiteral(TESSARUNE_TEST_ACCESSIBILITY_WALKER),
            {QStringLiteral("tessarune-accessible-views"), QStringLiteral("free")});
    // The first walk may begin before the chooser is up; the second reads it whole.
    EXPECT_TRUE(awaitLine(walker, "walked")) << walker.readAllStandardError().toStdString();
    EXPECT_TRUE(awaitLine(walker, "walked"));
    window.write("close\n");
    EXPECT_TRUE(awaitLine(window, "tessarune-accessible-views: list keeps its cells yes"));
    EXPECT_TRUE(awaitLine(window, "tessarune-accessible-views: closed"));
    EXPECT_TRUE(awaitLine(walker, "walked"));
    walker.closeWriteChannel();
    EXPECT_TRUE(ended(walker));

    window.closeWriteChannel();
    QByteArray cellsLeft;
    EXPECT_TRUE(awaitLine(window, "tessarune-accessible-views: cells left ", &cellsLeft));
    EXPECT_EQ(cellsLeft, "0");
    ASSERT_TRUE(ended(window));
    const QByteArray windowErrors = window.readAllStandardError();
    EXPECT_EQ(window.exitStatus(), QProcess::NormalExit) << windowErrors.toStdString();
    EXPECT_EQ(window.exitCode(), 0) << windowErrors.toStdString();
    EXPECT_FALSE(hasSanitizerReport(windowErrors)) << windowErrors.toStdString();
#endif
}

} // namespace
