/*
 * Drives SettingsView with clicks and keys and checks what reaches the delivery store, the updater
 * and the files on disk. The fixture shares a store, a temporary folder and an update controller;
 * tests that clear or switch data build their own DeliveryStore over JSON files through
 * persistedStore. Changes come back to the view through the event loop, so tests wait or process
 * events before they read refreshed widgets. Views are given references to the store and the
 * updater, so both must outlive them.
 */
#include "intake/SQLiteMessagesDataSource.h"
#include "model/JSONDeliveryTaskStore.h"
#include "model/JSONLAuditStore.h"
#include "model/JSONMessagesSyncCursorStore.h"
#include "model/LocalDataMaintenanceService.h"
#include "platform/update/SoftwareUpdater.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/services/SoftwareUpdateController.h"
#include "ui/settings/SettingsView.h"

#include "common/AwaitTask.h"
#include "common/HeldLocalStores.h"
#include "common/MessagesDatabaseFixture.h"
#include "common/TestSupport.h"
#include "store/StoreTestSupport.h"
#include "ui/common/UiStoreFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QSysInfo>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds a controller over an INI file at the given path, so two calls with the same path stand
// for the app before and after a restart.
std::unique_ptr<SoftwareUpdateController> controllerOn(const QString &settingsFile)
{
    return std::make_unique<SoftwareUpdateController>(
        std::make_unique<SoftwareUpdater>(UpdateFeedConfiguration{}, QStringLiteral("0.1.0"),
                                          std::make_shared<QSettings>(settingsFile, QSettings::IniFormat), nullptr,
                                          SoftwareUpdater::Installer(), QString()),
        false);
}

template<typename T>
T *named(const QWidget &view, const char *name)
{
    return view.findChild<T *>(QString::fromLatin1(name));
}

class SettingsViewTest : public testing::Test
{
protected:
    QString updateSettings() const { return folder.filePath(QStringLiteral("updates.ini")); }

    UiStoreFixture fixture;
    QTemporaryDir folder;
    LayoutMetricsSource metrics;
    // Declared after folder because its initialiser asks folder for a path; members are built in
    // this order and destroyed in reverse, so the controller is gone before the folder is removed.
    std::unique_ptr<SoftwareUpdateController> updater = controllerOn(updateSettings());
};

// A store that keeps its tasks in the standard data folder (under the test's HOME), holding the
// fixture's tasks: only such a store may clear its records. `held`, when given, stands for both its stores.
std::unique_ptr<DeliveryStore> persistedStore(const QList<DeliveryTask> &tasks, const QString &messagesFile,
                                              const std::shared_ptr<HeldLocalStores> &held = {})
{
    const auto taskStore = std::make_shared<JSONDeliveryTaskStore>();
    // Written before the DeliveryStore exists: the store is built with an empty list below, and
    // its preparation is what brings these tasks in.
    awaitTask(taskStore->save(tasks));
    DeliveryStoreServices services{
        .messagesDataSource = std::make_shared<SQLiteMessagesDataSource>(QUrl::fromLocalFile(messagesFile)),
        .caseDirectoryIndexer = DeliveryStore::defaultCaseDirectoryIndexer(),
        .bookmarkStore = CaseRootBookmarkStore::standard(),
        .auditStore = std::make_shared<JSONLAuditStore>(),
        .taskStore = taskStore,
        .messagesCursorStore = std::make_shared<JSONMessagesSyncCursorStore>(),
        .localDataMaintenance = LocalDataMaintenanceService(),
    };
    // Swapped in after the save, so seeding goes through the plain task store. One object fills
    // both roles, which puts task and cursor writes under a single control.
    if (held) {
        services.taskStore = held;
        services.messagesCursorStore = held;
    }
    auto store = std::make_unique<DeliveryStore>(QList<DeliveryTask>{}, AppSafetySettings{}, std::move(services), true);
    // Awaited so that callers get a store whose start-up is over; before that the task list would
    // still be empty.
    awaitTask(store->prepareLocalServicesIfNeeded());
    return store;
}

TEST_F(SettingsViewTest, ClearingLocalRecordsAsksThenEmptiesTheTasksAndTheDataFiles)
{
    const std::unique_ptr<DeliveryStore> store =
        persistedStore(fixture.store().tasks(), folder.filePath(QStringLiteral("chat.db")));
    ASSERT_FALSE(store->tasks().isEmpty());
    SettingsView view(*store, *updater, metrics);
    view.resize(1000, 800);
    view.show();

    QTest::mouseClick(named<QPushButton>(view, "clearLocalRecordsButton"), Qt::LeftButton);
    ASSERT_NE(view.fullResetConfirmation(), nullptr);
    EXPECT_FALSE(store->tasks().isEmpty()) << "nothing happens before the confirmation";

    auto *confirm = view.fullResetConfirmation()->findChild<QPushButton *>(QStringLiteral("confirmButton"));
    ASSERT_NE(confirm, nullptr);
    confirm->click();
    // Confirming starts asynchronous work, which has to finish before the checks below can see the
    // final state.
    awaitTask(store->drained());
    EXPECT_TRUE(store->tasks().isEmpty() && !store->isManagingLocalData())
        << store->localDataMaintenanceMessage().value_or(QString()).toStdString();
    const QString taskFile = LocalDataMaintenanceService::defaultApplicationSupportRoot()
                             + QStringLiteral("/delivery-tasks-v1.json");
    const QByteArray completedID = fixture.tasks().completed.toString(QUuid::WithoutBraces).toLatin1();
    // Passes if the file is gone or if it is there without the completed task's ID, so the test
    // does not depend on whether clearing deletes or rewrites it.
    EXPECT_FALSE(QFileInfo::exists(taskFile) && readTestFile(taskFile).contains(completedID));
    auto *message = named<QLabel>(view, "localDataMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return message->isVisible(); }));
    // The label shows the view's own message first and the store's only when the view has none.
    EXPECT_EQ(message->text(), view.localDataMessage().value_or(store->localDataMaintenanceMessage().value_or(QString())));
}

TEST_F(SettingsViewTest, CancellingTheConfirmationCallsNothing)
{
    SettingsView view(fixture.store(), *updater, metrics);
    view.show();
    const qsizetype count = fixture.store().tasks().size();
    QTest::mouseClick(named<QPushButton>(view, "cleanUpRecoveryCopiesButton"), Qt::LeftButton);
    ASSERT_NE(view.recoveryCopyCleanupConfirmation(), nullptr);
    view.recoveryCopyCleanupConfirmation()->reject();
    // Lets queued events run, so a cleanup started by mistake would have its chance to show before
    // the checks.
    QTest::qWait(0);
    EXPECT_EQ(fixture.store().tasks().size(), count);
    EXPECT_EQ(view.localDataMessage(), std::nullopt);
}

struct AlertKeyRow {
    const char *name;
    const char *button;
    Qt::Key key;
};

const AlertKeyRow alertKeyRows[] = {
    {.name = "fullResetReturn", .button = "clearLocalRecordsButton", .key = Qt::Key_Return},
    {.name = "fullResetEscape", .button = "clearLocalRecordsButton", .key = Qt::Key_Escape},
    {.name = "cleanupReturn", .button = "cleanUpRecoveryCopiesButton", .key = Qt::Key_Return},
    {.name = "cleanupEscape", .button = "cleanUpRecoveryCopiesButton", .key = Qt::Key_Escape},
};

// Takes the fixture from SettingsViewTest and adds the row through WithParamInterface, since
// TestWithParam would bring in a second testing::Test base.
class SettingsAlertKeyTest : public SettingsViewTest, public testing::WithParamInterface<AlertKeyRow> {};

TEST_P(SettingsAlertKeyTest, ReturnAndEscapeLeaveTheRecordsUntouched)
{
    const AlertKeyRow &row = GetParam();
    const std::unique_ptr<DeliveryStore> store =
        persistedStore(fixture.store().tasks(), folder.filePath(QStringLiteral("chat.db")));
    const QList<DeliveryTask> before = store->tasks();
    ASSERT_FALSE(before.isEmpty());
    SettingsView view(*store, *updater, metrics);
    view.resize(1000, 800);
    view.show();

    QTest::mouseClick(named<QPushButton>(view, row.button), Qt::LeftButton);
    // The row's button opens one of the two alerts, and the full reset getter returns null when it
    // was the other. A QPointer is kept because the alert may be deleted as it closes; it then
    // reads as null, which the check after the key press accepts.
    const QPointer<DestructiveAlert> alert = view.fullResetConfirmation() ? view.fullResetConfirmation()
                                                                          : view.recoveryCopyCleanupConfirmation();
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
    // Even with the action focused, Return answers the default button.
    alert->actionButton()->setFocus(Qt::TabFocusReason);
    // Sent to the focused widget, the way a key press arrives, so the alert itself decides what
    // Return does while the destructive button has the focus.
    QTest::keyClick(QApplication::focusWidget(), row.key);
    QCoreApplication::processEvents();

    EXPECT_TRUE(alert == nullptr || !alert->isVisible());
    EXPECT_FALSE(store->isManagingLocalData());
    EXPECT_EQ(store->tasks(), before);
    EXPECT_EQ(store->localDataMaintenanceMessage(), std::nullopt);
    EXPECT_EQ(view.localDataMessage(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Keys, SettingsAlertKeyTest, testing::ValuesIn(alertKeyRows),
                         [](const testing::TestParamInfo<AlertKeyRow> &info) { return info.param.name; });

TEST_F(SettingsViewTest, AStoreChangeUpdatesTheRowsInPlaceAndKeepsTheFocus)
{
    SettingsView view(fixture.store(), *updater, metrics);
    view.resize(1000, 800);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    // QPointers turn null when a button is deleted, so they show whether a refresh rebuilt the
    // rows or changed the buttons already there.
    const QPointer<QPushButton> focused = named<QPushButton>(view, "copyDiagnosticsButton");
    const QPointer<QPushButton> clear = named<QPushButton>(view, "clearLocalRecordsButton");
    ASSERT_TRUE(focused && clear);
    focused->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(focused->hasFocus());
    EXPECT_TRUE(clear->isEnabled());

    // The flag has to be set before the selection changes, because that change is what makes the
    // view read the store again.
    DeliveryStoreTestAccess::setProcessing(fixture.store(), true);
    fixture.store().setSelectedTaskID(fixture.tasks().completed); // publishes a change
    // Polled since the view refreshes from the event loop; the null check keeps the lambda from
    // calling a deleted button.
    ASSERT_TRUE(QTest::qWaitFor([&] { return clear && !clear->isEnabled(); }));
    EXPECT_FALSE(focused.isNull()) << "the focused button was replaced";
    EXPECT_EQ(QApplication::focusWidget(), focused.data());
    EXPECT_EQ(named<QPushButton>(view, "clearLocalRecordsButton"), clear.data());

    DeliveryStoreTestAccess::setProcessing(fixture.store(), false);
    fixture.store().setSelectedTaskID(std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return clear && clear->isEnabled(); }));
    EXPECT_EQ(QApplication::focusWidget(), focused.data());
}

// 清除… cannot be pressed while a switch of Messages files writes its files, and can again once it is done.
TEST_F(SettingsViewTest, ClearingWaitsWhileASwitchWritesItsFiles)
{
    const QString messagesFile = folder.filePath(QStringLiteral("chat.db"));
    const QString copy = folder.filePath(QStringLiteral("sms.db"));
    // Two Messages files with their tables and no message.
    for (const QString &path : {messagesFile, copy}) {
        const MessagesDatabaseFixture database(path);
    }
    // Wraps the two JSON stores and is told to hold at the task file write, so the switch can be
    // stopped halfway.
    const auto held = std::make_shared<HeldLocalStores>(std::make_shared<JSONMessagesSyncCursorStore>(),
                                                        std::make_shared<JSONDeliveryTaskStore>(),
                                                        HeldLocalStores::Step::taskFileWrite);
    const std::unique_ptr<DeliveryStore> store = persistedStore({}, messagesFile, held);
    SettingsView view(*store, *updater, metrics);
    view.resize(1000, 800);
    view.show();
    const QPointer<QPushButton> clear = named<QPushButton>(view, "clearLocalRecordsButton");
    ASSERT_TRUE(clear);
    ASSERT_TRUE(clear->isEnabled());

    // Armed only after start-up has been awaited, so it is the switch that gets held and not the
    // preparation.
    held->arm();
    // QCoro tasks start running at the call, so the switch is under way while the test polls.
    // Awaiting it here would never return, because release comes further down.
    QCoro::Task<> switching = store->chooseMessagesDatabase(copy);
    ASSERT_TRUE(QTest::qWaitFor([&] { return held->isHolding(); }, 60000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return clear && !clear->isEnabled(); }, 20000));
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(view.fullResetConfirmation(), nullptr);

    held->release();
    // The switch has to finish before the store is destroyed at the end of the test.
    awaitTask(std::move(switching));
    EXPECT_EQ(store->messagesDatabasePath(), copy);
    EXPECT_TRUE(QTest::qWaitFor([&] { return clear && clear->isEnabled(); }, 20000));
}

TEST_F(SettingsViewTest, AutomaticUpdatesSwitchedOffStayOffAfterARestart)
{
    {
        SettingsView view(fixture.store(), *updater, metrics);
        view.show();
        auto *toggle = named<QAbstractButton>(view, "automaticUpdateToggle");
        ASSERT_NE(toggle, nullptr);
        QSignalSpy willChange(updater.get(), &SoftwareUpdateController::willChange);
        toggle->click();
        EXPECT_TRUE(updater->automaticallyChecksForUpdates());
        QCoreApplication::processEvents();
        // The same pointer must come back: a rebuilt row would leave toggle dangling for the lines
        // below.
        ASSERT_EQ(named<QAbstractButton>(view, "automaticUpdateToggle"), toggle) << "updated in place";
        EXPECT_TRUE(toggle->isChecked());
        toggle->click();
        EXPECT_FALSE(updater->automaticallyChecksForUpdates());
        // One signal for each of the two clicks; the refresh of the toggle must not send another.
        EXPECT_EQ(willChange.count(), 2);
    }
    // The view above is already gone, which matters because it was given a reference to this
    // controller. Destroying the controller releases its QSettings, which writes pending values to
    // the file when it is destroyed.
    updater.reset();
    const auto restarted = controllerOn(updateSettings());
    EXPECT_FALSE(restarted->automaticallyChecksForUpdates());
    // Off is also what a new file gives, as the first click above turned the setting on. Storing
    // true and reading it through a further controller shows that the file carries the value.
    restarted->setAutomaticallyChecksForUpdates(true);
    const auto again = controllerOn(updateSettings());
    SettingsView view(fixture.store(), *again, metrics);
    EXPECT_TRUE(named<QAbstractButton>(view, "automaticUpdateToggle")->isChecked());
}

TEST_F(SettingsViewTest, TheSettingsWindowAndTheMainWindowShowTheSameState)
{
    LayoutMetricsSource windowMetrics(ResponsiveLayoutMetrics::forWidth(1500));
    SettingsView section(fixture.store(), *updater, windowMetrics);
    SettingsView settingsWindow(fixture.store(), *updater, metrics);
    section.show();
    settingsWindow.show();

    DeliveryStore &store = fixture.store();
    QTemporaryDir messages;
    // Nothing has been created in the new folder, so the path leads nowhere and both views must
    // end up showing the not-found text.
    awaitTask(store.chooseMessagesDatabase(messages.filePath(QStringLiteral("missing.db"))));
    updater->setAutomaticallyChecksForUpdates(true);
    // Waits for the later of the two changes; the row texts below are then read without another
    // wait.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return named<QAbstractButton>(section, "automaticUpdateToggle")->isChecked()
               && named<QAbstractButton>(settingsWindow, "automaticUpdateToggle")->isChecked();
    }));
    for (const SettingsView *view : {&section, &settingsWindow}) {
        const QWidget *row = named<QWidget>(*view, "messagesRow");
        ASSERT_NE(row, nullptr);
        const QLabel *detail = row->findChild<QLabel *>(QStringLiteral("rowDetail"));
        EXPECT_TRUE(detail->text().startsWith(QStringLiteral("未找到 Messages 数据库："))) << detail->text().toStdString();
        EXPECT_TRUE(named<QAbstractButton>(*view, "automaticUpdateToggle")->isChecked());
    }
    // Each keeps its own sheet.
    section.showGuidance(DataConnectionGuidance::calendar);
    EXPECT_NE(section.guidanceSheet(), nullptr);
    EXPECT_EQ(settingsWindow.guidanceSheet(), nullptr);
    section.guidanceSheet()->accept();
    // Gives events left over from closing the sheet a turn before guidance is read.
    QTest::qWait(0);
    EXPECT_EQ(section.guidance(), std::nullopt) << "closing the sheet lets the same guidance open again";
}

TEST_F(SettingsViewTest, CopiedDiagnosticsNameThisSystemAndShowTheConfirmation)
{
    SettingsView view(fixture.store(), *updater, metrics);
    view.show();
    QTest::mouseClick(named<QPushButton>(view, "copyDiagnosticsButton"), Qt::LeftButton);
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 5);
    // Both expected values come from QSysInfo at run time, so the test is not tied to one system
    // or processor.
    EXPECT_EQ(lines[2], QStringLiteral("系统：") + QSysInfo::prettyProductName());
    EXPECT_EQ(lines[3], QStringLiteral("架构：") + QSysInfo::currentCpuArchitecture());
    EXPECT_EQ(view.localDataMessage(), QStringLiteral("版本诊断信息已复制，可发送给技术支持。"));
}

} // namespace
