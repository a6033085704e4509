/*
 * Drives the real windows over a fixture store: opening, closing and bringing forward, switching
 * sections, badges, layout by width, the settings window and the shortcuts. Each test gets its own
 * store, updater and application object from the fixture class, opens windows through the
 * application object or builds one on it, and reads the results from the root view, its sidebar
 * and its current screen. Effects that arrive through the event loop are waited for or pumped
 * before they are checked.
 */
#include "app/MainWindow.h"
#include "app/RootView.h"
#include "app/Sidebar.h"
#include "app/SidebarBrand.h"
#include "app/SidebarItem.h"
#include "app/TessaruneApp.h"
#include "ui/common/UiStoreFixture.h"
#include "ui/design/AppSearchField.h"
#include "ui/design/DestructiveAlert.h"
#include "ui/services/SoftwareUpdateController.h"
#include "ui/settings/SettingsView.h"

#include "store/StoreTestSupport.h"

#include "common/TestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Members are built in the order they are declared and destroyed in reverse. The app comes last
// because it is built from the store and the updater, so it goes before them.
class MainWindowTest : public testing::Test
{
protected:
    UiStoreFixture fixture;
    std::unique_ptr<SoftwareUpdateController> updater = SoftwareUpdateController::live(false);
    TessaruneApp app{fixture.store(), *updater, true};
};

TEST_F(MainWindowTest, TwoWindowsKeepTheirOwnSectionsOverOneStore)
{
    MainWindow *first = app.openMainWindow();
    QTest::mouseClick(first->rootView()->sidebar()->item(AppSection::review), Qt::LeftButton);
    EXPECT_EQ(first->rootView()->selection(), AppSection::review);

    // The action is triggered on the first window while that one shows review, so the dashboard in
    // the second proves that a new window does not copy the section of the window it was opened
    // from.
    first->findChild<QAction *>(QStringLiteral("newWindowAction"))->trigger();
    ASSERT_EQ(app.mainWindows().size(), 2);
    MainWindow *second = app.mainWindows().last();
    EXPECT_EQ(second->rootView()->selection(), AppSection::dashboard);
    EXPECT_EQ(first->rootView()->selection(), AppSection::review);
    EXPECT_EQ(second->windowTitle(), QStringLiteral("泰萨伦"));
    EXPECT_EQ(second->size(), QSize(1400, 900));

    // Both show the same tasks, and follow a change of them.
    EXPECT_EQ(first->rootView()->sidebar()->item(AppSection::review)->badgeText(), QStringLiteral("3"));
    EXPECT_EQ(second->rootView()->sidebar()->item(AppSection::review)->badgeText(), QStringLiteral("3"));
    // One more task under review takes the badge from 3 to 4. QTRY_COMPARE keeps the event loop
    // running until the text matches, since the sidebars need not have followed by the time the
    // call returns.
    fixture.store().moveToManualReview(fixture.tasks().readyToDownload, QStringLiteral("需要核对"));
    QTRY_COMPARE(first->rootView()->sidebar()->item(AppSection::review)->badgeText(), QStringLiteral("4"));
    QTRY_COMPARE(second->rootView()->sidebar()->item(AppSection::review)->badgeText(), QStringLiteral("4"));
}

// A later launch on the same data asks this one to come forward.
TEST_F(MainWindowTest, BringingTheLaunchForwardActivatesTheNewestShownWindowOrOpensOne)
{
    MainWindow *first = app.openMainWindow();
    MainWindow *second = app.openMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second));
    first->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(first));
    // The newest window is now minimised and the older one is active, so bringing the launch
    // forward must choose by age, not by which is active, and must restore the window too.
    second->showMinimized();

    app.bringToFront();
    EXPECT_TRUE(QTest::qWaitForWindowActive(second));
    EXPECT_FALSE(second->isMinimized());
    EXPECT_EQ(app.mainWindows().size(), 2);

    first->close();
    second->close();
    QApplication::processEvents();
    app.bringToFront();
    // Exactly one window here shows that the two closed ones are no longer counted and that a
    // fresh one was opened.
    ASSERT_EQ(app.mainWindows().size(), 1);
    EXPECT_TRUE(app.mainWindows().first()->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(app.mainWindows().first()));
}

// Built in the metrics of the width it opens at, the first screen is styled and measured once.
TEST_F(MainWindowTest, AWindowIsBuiltInTheMetricsOfTheWidthItOpensAt)
{
    // Built directly instead of through openMainWindow, so that the spy is connected before the
    // window is first shown.
    const std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>(app);
    // The unique_ptr owns the window; if closing deleted it as well, it would be destroyed twice.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    const RootView *root = window->rootView();
    QSignalSpy restyled(&root->layoutMetrics(), &LayoutMetricsSource::metricsChanged);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(root->width(), MainWindow::openingSize.width());
    EXPECT_EQ(root->layoutMetrics().metrics(), ResponsiveLayoutMetrics::forWidth(root->width()));
    // A count of 0 means that showing the window brought no change of metrics, so they already
    // fitted the opening width.
    EXPECT_EQ(restyled.count(), 0);
}

TEST_F(MainWindowTest, TheMainWindowRefusesToShrinkBelowItsMinimum)
{
    MainWindow *window = app.openMainWindow();
    // Qt holds a resize to the minimum size, so asking for 800 by 500 must leave at least 1080 by
    // 720.
    window->resize(800, 500);
    QApplication::processEvents();
    EXPECT_GE(window->width(), 1080);
    EXPECT_GE(window->height(), 720);
}

TEST_F(MainWindowTest, TheSettingsWindowCannotBeResized)
{
    app.showSettings();
    QWidget *settings = app.settingsWindow();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->size(), QSize(620, 520));
    // Equal minimum and maximum sizes are what fixes the window; the later resize to 900 by 700 is
    // cut back to 620 by 520.
    EXPECT_EQ(settings->minimumSize(), settings->maximumSize());
    EXPECT_NE(settings->findChild<SettingsView *>(), nullptr);
    settings->resize(900, 700);
    EXPECT_EQ(settings->size(), QSize(620, 520));
    // Asking for the settings again must reuse the window already open, not build a second one.
    app.showSettings();
    EXPECT_EQ(app.settingsWindow(), settings);
}

TEST_F(MainWindowTest, ChangingTheSectionBuildsItsScreenAfresh)
{
    MainWindow *window = app.openMainWindow();
    RootView *root = window->rootView();
    QTest::mouseClick(root->sidebar()->item(AppSection::settings), Qt::LeftButton);
    EXPECT_NE(qobject_cast<SettingsView *>(root->screen()), nullptr);
    root->select(AppSection::downloaded);
    // A QPointer turns null when its widget is destroyed, so it can be read safely after the
    // screen has been replaced.
    const QPointer<QWidget> downloaded = root->screen();
    root->select(AppSection::archived);
    root->select(AppSection::downloaded);
    EXPECT_NE(root->screen(), downloaded.data());
    // Deletions asked for with deleteLater wait for an event loop to handle them. They are sent
    // here by hand so that the old screen is really gone before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(downloaded.isNull());
}

// The sidebar and the screen hold their window's metrics by reference: both go before the metrics do.
TEST_F(MainWindowTest, ClosingAWindowRemovesItsScreensBeforeTheirMetrics)
{
    MainWindow *window = app.openMainWindow();
    RootView *root = window->rootView();
    QStringList order;
    QObject::connect(&root->layoutMetrics(), &QObject::destroyed, [&order] { order.append(QStringLiteral("metrics")); });
    QObject::connect(root->screen(), &QObject::destroyed, [&order] { order.append(QStringLiteral("screen")); });
    QObject::connect(root->sidebar(), &QObject::destroyed, [&order] { order.append(QStringLiteral("sidebar")); });
    // Deleted directly, not closed, so the whole teardown happens within this line and the order
    // is complete when it is compared. The names are recorded from the destroyed signals.
    delete window;
    EXPECT_EQ(order, (QStringList{QStringLiteral("screen"), QStringLiteral("sidebar"), QStringLiteral("metrics")}));
}

TEST_F(MainWindowTest, BadgesCountTheStoresLists)
{
    MainWindow *window = app.openMainWindow();
    const RootView *root = window->rootView();
    EXPECT_EQ(root->badgeCount(AppSection::dashboard), std::nullopt);
    EXPECT_EQ(root->badgeCount(AppSection::settings), std::nullopt);
    EXPECT_EQ(root->badgeCount(AppSection::review), 3);
    EXPECT_EQ(root->badgeCount(AppSection::downloaded), 2);
    EXPECT_EQ(root->badgeCount(AppSection::archived), 2);
    EXPECT_EQ(root->badgeCount(AppSection::ignored), 1);
    EXPECT_EQ(root->badgeCount(AppSection::finallyIgnored), 1);
    EXPECT_EQ(root->badgeCount(AppSection::calendar), 1);
    // The inbox count is taken from the store itself and not written as a number, while the other
    // lists are held to fixed counts of the fixture's tasks.
    EXPECT_EQ(root->badgeCount(AppSection::inbox), int(fixture.store().activeTasks().size()));
    // A section without a count must end up with an empty badge text, not with a 0.
    EXPECT_TRUE(root->sidebar()->item(AppSection::dashboard)->badgeText().isEmpty());
}

TEST_F(MainWindowTest, TheLayoutFollowsTheWindowWidth)
{
    MainWindow *window = app.openMainWindow();
    window->show();
    struct WidthRow {
        int width;
        Breakpoint breakpoint;
        int sidebarWidth;
        int rowHeight;
    };
    // The first two widths stand on either side of a breakpoint: 1179 is still compact and 1180 is
    // already standard. The other two sample the wide and expansive layouts.
    for (const WidthRow &row : {WidthRow{1179, Breakpoint::compact, 248, 46}, WidthRow{1180, Breakpoint::standard, 252, 47},
                                WidthRow{1600, Breakpoint::wide, 268, 51}, WidthRow{2200, Breakpoint::expansive, 292, 56}}) {
        window->resize(row.width, 900);
        // The new width reaches the sidebar and its rows through events, so they are handled
        // before anything is measured.
        QApplication::processEvents();
        const RootView *root = window->rootView();
        EXPECT_EQ(root->layoutMetrics().metrics().breakpoint, row.breakpoint) << row.width;
        EXPECT_EQ(root->sidebar()->width(), row.sidebarWidth) << row.width;
        EXPECT_EQ(root->sidebar()->item(AppSection::inbox)->height(), row.rowHeight) << row.width;
    }
}

TEST_F(MainWindowTest, TheVersionLineShowsTheVersionAndEdition)
{
    MainWindow *window = app.openMainWindow();
    EXPECT_TRUE(window->rootView()->sidebar()->brand()->versionLine().startsWith(QLatin1Char('v')));
    // Only the leading v and the separator dot are checked, so the test holds for whatever version
    // and edition is built.
    EXPECT_TRUE(window->rootView()->sidebar()->brand()->versionLine().contains(QStringLiteral(" · ")));
}

TEST_F(MainWindowTest, ClosingTheLastWindowDuringARunAsksFirst)
{
    MainWindow *first = app.openMainWindow();
    // Held by QPointer because a confirmed close may delete the window, and the last check still
    // has to ask about it.
    const QPointer<MainWindow> second = app.openMainWindow();
    // Sets the store's processing flag directly, so the question can be tested without starting a
    // run.
    DeliveryStoreTestAccess::setProcessing(fixture.store(), true);

    // Another window stays open: no question.
    first->close();
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(first->closeQuestion(), nullptr);

    // This is now the last window, so close must be refused and leave a question behind instead.
    second->close();
    ASSERT_TRUE(second->isVisible()) << "the last window stays open until the user answers";
    const QPointer<DestructiveAlert> question = second->closeQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->informativeText(), QStringLiteral("正在处理送达事项，退出将中断本次处理。"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(question));
    // Return must take the harmless answer, so that a habitual key press cannot interrupt the run.
    QTest::keyClick(question, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(second->isVisible()) << "Return answers 取消";

    // Declining must not use up the question: closing again has to ask again. This time the action
    // button is clicked, which lets the window go.
    second->close();
    ASSERT_NE(second->closeQuestion(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second->closeQuestion()));
    QTest::mouseClick(second->closeQuestion()->actionButton(), Qt::LeftButton);
    // Either outcome counts as closed: the window may be deleted already or only hidden and
    // waiting for deletion.
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.isNull() || !second->isVisible(); }));
    DeliveryStoreTestAccess::setProcessing(fixture.store(), false);
}

TEST_F(MainWindowTest, ClosingTheLastWindowWhenIdleAsksNothing)
{
    const QPointer<MainWindow> window = app.openMainWindow();
    window->close();
    // The null test comes first because the window may be deleted by the close, and isVisible must
    // not be called on it then.
    EXPECT_TRUE(window.isNull() || !window->isVisible());
}

TEST_F(MainWindowTest, TheUsualShortcutsReachTheirCommands)
{
    MainWindow *window = app.openMainWindow();
    // Actions are looked up by object name, so renaming one in the window makes findChild return
    // null and the lookup crash instead of failing an expectation.
    const auto shortcut = [&](const char *name) {
        return window->findChild<QAction *>(QString::fromLatin1(name))->shortcut();
    };
    EXPECT_EQ(shortcut("settingsAction"), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_EQ(shortcut("newWindowAction"), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(shortcut("closeWindowAction"), QKeySequence(Qt::CTRL | Qt::Key_W));
    EXPECT_EQ(shortcut("quitAction"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(shortcut("findAction"), QKeySequence(Qt::CTRL | Qt::Key_F));

    app.showSettings();
    QStringList settingsShortcuts;
    for (const QAction *action : app.settingsWindow()->actions())
        settingsShortcuts.append(action->shortcut().toString());
    // The list is compared as a whole, so the settings window must have exactly these two actions,
    // in this order.
    EXPECT_EQ(settingsShortcuts, QStringList({QStringLiteral("Ctrl+W"), QStringLiteral("Ctrl+Q")}));
    app.settingsWindow()->close();

    // Review is selected because the shortcut needs a screen with a search field.
    window->rootView()->select(AppSection::review);
    QCoreApplication::processEvents();
    // Shortcuts are matched only in the active window, so the test waits for activation before it
    // sends the key.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
    auto *search = window->rootView()->screen()->findChild<AppSearchField *>();
    ASSERT_NE(search, nullptr);
    // Focus in the line edit, not just on the search field around it, is what lets the user type
    // at once.
    EXPECT_TRUE(search->lineEdit()->hasFocus());
}

} // namespace
