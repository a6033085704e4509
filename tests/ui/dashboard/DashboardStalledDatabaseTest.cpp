/*
 * Runs the dashboard over a Messages database on a mount that is made to stall, and checks that
 * building, showing and refreshing the page finishes long before the stall would end. The mount is
 * then released and the same status row is polled until its text changes, so the readable state
 * has to reach the page by itself, without another refresh call.
 */
#include "common/MessagesDatabaseFixture.h"
#include "common/TestMount.h"
#include "intake/SQLiteMessagesDataSource.h"
#include "store/DeliveryStore.h"
#include "ui/dashboard/DashboardView.h"
#include "ui/dashboard/StatusColumn.h"
#include "ui/design/LayoutMetricsSource.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The Messages database lies on a mount whose server stopped answering: the page shows and refreshes at
// once, and says the database is readable once the mount answers again.
TEST(DashboardStalledDatabaseTest, PageShowsAtOnceAndFindsTheDatabaseReadableOnceTheMountAnswers)
{
    const QString reason = TestMount::unavailableReason(TestMount::Kind::stalling);
    if (!reason.isEmpty())
        GTEST_SKIP() << "no test mount on this machine: " << reason.toStdString();
    QTemporaryDir base;
    ASSERT_TRUE(QDir().mkpath(base.path() + QStringLiteral("/backing")));
    { const MessagesDatabaseFixture database(base.path() + QStringLiteral("/backing/chat.db")); }
    // The fixture above lives only inside its braces, so it is destroyed before the folder holding
    // chat.db is mounted.
    TestMount share(TestMount::Kind::stalling, base.path() + QStringLiteral("/backing"),
                    base.path() + QStringLiteral("/Share"));
    ASSERT_TRUE(share.isMounted()) << share.skipReason().toStdString();
    DeliveryStore store({}, AppSafetySettings{},
                        DeliveryStoreServices{.messagesDataSource = std::make_shared<SQLiteMessagesDataSource>(
                                                  QUrl::fromLocalFile(share.path() + QStringLiteral("/chat.db")))},
                        false);
    const LayoutMetricsSource metrics(ResponsiveLayoutMetrics::forWidth(1100));

    // Stalling starts after the store is built, so the time measured below belongs to the page
    // alone.
    share.stall(std::chrono::seconds(60));
    QElapsedTimer showing;
    showing.start();
    auto dashboard = std::make_unique<DashboardView>(store, metrics, [](AppSection) {});
    dashboard->resize(1100, 900);
    dashboard->show();
    dashboard->refresh();
    QCoreApplication::processEvents();
    // The stall is set for 60 seconds, so a page that waited it out would far exceed this limit of
    // 10.
    EXPECT_LT(showing.elapsed(), 10000) << "the page waited for the mount";
    const QList<SafetyRow *> rows = dashboard->findChildren<SafetyRow *>();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.first()->detailText(), QStringLiteral("需要授权"));

    share.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows.first()->detailText() == QStringLiteral("已授权，等待检查"); }, 60000))
        << rows.first()->detailText().toStdString();
}

} // namespace
