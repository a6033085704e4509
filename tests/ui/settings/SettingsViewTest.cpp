#include "app/services/SoftwareUpdateController.h"
#include "intake/SQLiteMessagesDataSource.h"
#include "model/JSONDeliveryTaskStore.h"
#include "model/JSONLAuditStore.h"
#include "model/JSONMessagesSyncCursorStore.h"
#include "model/LocalDataMaintenanceService.h"
#include "platform/update/SoftwareUpdater.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/settings/SettingsView.h"

#include "common/AwaitTask.h"
#include "common/TestSupport.h"
#include "ui/common/UiStoreFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QSysInfo>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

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
    std::unique_ptr<SoftwareUpdateController> updater = controllerOn(updateSettings());
};

// A store that keeps its tasks in the standard data folder (under the test's HOME), holding the
// fixture's tasks: only such a store may clear its records.
std::unique_ptr<DeliveryStore> persistedStore(const QList<DeliveryTask> &tasks, const QString &messagesFile)
{
    const auto taskStore = std::make_shared<JSONDeliveryTaskStore>();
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
    auto store = std::make_unique<DeliveryStore>(QList<DeliveryTask>{}, AppSafetySettings{}, std::move(services), true);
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
    awaitTask(store->drained());
    EXPECT_TRUE(store->tasks().isEmpty() && !store->isManagingLocalData())
        << store->localDataMaintenanceMessage().value_or(QString()).toStdString();
    const QString taskFile = LocalDataMaintenanceService::defaultApplicationSupportRoot()
                             + QStringLiteral("/delivery-tasks-v1.json");
    const QByteArray completedID = fixture.tasks().completed.toString(QUuid::WithoutBraces).toLatin1();
    EXPECT_FALSE(QFileInfo::exists(taskFile) && readTestFile(taskFile).contains(completedID));
    ASSERT_TRUE(QTest::qWaitFor([&] { return named<QLabel>(view, "localDataMessage") != nullptr; }));
    auto *message = named<QLabel>(view, "localDataMessage");
    ASSERT_NE(message, nullptr);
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
    QTest::qWait(0);
    EXPECT_EQ(fixture.store().tasks().size(), count);
    EXPECT_EQ(view.localDataMessage(), std::nullopt);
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
        ASSERT_TRUE(QTest::qWaitFor([&] { return named<QAbstractButton>(view, "automaticUpdateToggle") != toggle; }));
        named<QAbstractButton>(view, "automaticUpdateToggle")->click();
        EXPECT_FALSE(updater->automaticallyChecksForUpdates());
        EXPECT_EQ(willChange.count(), 2);
    }
    updater.reset();
    const auto restarted = controllerOn(updateSettings());
    EXPECT_FALSE(restarted->automaticallyChecksForUpdates());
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
    awaitTask(store.chooseMessagesDatabase(messages.filePath(QStringLiteral("missing.db"))));
    updater->setAutomaticallyChecksForUpdates(true);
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
    EXPECT_EQ(lines[2], QStringLiteral("系统：") + QSysInfo::prettyProductName());
    EXPECT_EQ(lines[3], QStringLiteral("架构：") + QSysInfo::currentCpuArchitecture());
    EXPECT_EQ(view.localDataMessage(), QStringLiteral("版本诊断信息已复制，可发送给技术支持。"));
}

} // namespace
