#include "EndToEndParts.h"
#include "MainWindowSession.h"

#include "common/AwaitTask.h"
#include "common/TestSupport.h"
#include "store/DeliveryStore.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

constexpr int runTimeout = 90000;
constexpr int screenTimeout = 10000;

QString labelText(MainWindowSession &session, const QString &objectName)
{
    const QLabel *label = session.ui().find<QLabel>(objectName);
    return label ? label->text() : QString();
}

QAbstractItemView *recentTable(MainWindowSession &session)
{
    return session.ui().find<QAbstractItemView>(QStringLiteral("recentDeliveriesTable"));
}

// Waits until the dashboard's recent table shows the case with this status; its row, or -1.
int waitForRecentRow(MainWindowSession &session, const QString &caseNumber, const QString &status, int timeout)
{
    int row = -1;
    WindowDriver::waitUntil(
        [&] {
            QAbstractItemView *table = recentTable(session);
            if (!table)
                return false;
            row = WindowDriver::rowContaining(table, caseNumber);
            return row >= 0 && table->model()->index(row, 0).data().toString().endsWith(status);
        },
        timeout);
    QAbstractItemView *table = recentTable(session);
    return table && row >= 0 && table->model()->index(row, 0).data().toString().endsWith(status) ? row : -1;
}

// The store's published state, for a failure message.
std::string storeReport(const DeliveryStore &store)
{
    QStringList lines{
        QStringLiteral("messages %1 %2").arg(int(store.messagesConnectionState().kind)).arg(store.messagesConnectionState().detail),
        QStringLiteral("case root %1 %2")
            .arg(int(store.caseDirectoryConnectionState().kind))
            .arg(store.caseDirectoryConnectionState().detail),
        QStringLiteral("calendar %1 %2").arg(int(store.calendarConnectionState().kind)).arg(store.calendarConnectionState().detail),
        QStringLiteral("sync %1 %2").arg(int(store.syncState().kind)).arg(store.syncState().detail),
    };
    for (const DeliveryTask &task : store.tasks())
        lines.append(QStringLiteral("task %1 %2").arg(rawValue(task.status), task.auditNote));
    return lines.join(QLatin1Char('\n')).toStdString();
}

class MainWindowEndToEndTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!parts.startFailure().isEmpty())
            GTEST_SKIP() << parts.startFailure().toStdString();
    }

    // Settings: the case root chosen in the folder panel.
    void chooseCaseRoot(MainWindowSession &session, const QString &folder)
    {
        awaitTask(session.store().chooseCaseRoot(folder, true));
    }

    // What the delivery's detail shows once it is opened from the dashboard's recent table.
    void expectArchivedDetail(MainWindowSession &session)
    {
        ASSERT_TRUE(session.select(AppSection::dashboard));
        const int row = waitForRecentRow(session, EndToEndParts::newCaseNumber, QStringLiteral("已归档"), screenTimeout);
        ASSERT_GE(row, 0);
        EXPECT_EQ(recentTable(session)->model()->rowCount(), 1);
        WindowDriver::clickRow(recentTable(session), row);
        ASSERT_TRUE(WindowDriver::waitUntil(
            [&] { return labelText(session, QStringLiteral("detailCaseNumber")) == EndToEndParts::newCaseNumber; },
            screenTimeout));
        EXPECT_EQ(labelText(session, QStringLiteral("matchedCasePath")), parts.newCaseFolder());
        const QStringList detail = WindowDriver::shownTexts(session.ui().find(QStringLiteral("deliveryDetailView")));
        EXPECT_TRUE(detail.contains(QStringLiteral("传票.pdf"))) << detail.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(detail.contains(QStringLiteral("已添加到开庭日历"))) << detail.join(QLatin1Char('|')).toStdString();
    }

    EndToEndParts parts;
};

TEST_F(MainWindowEndToEndTest, NewMessageRunArchivesTheDeliveryAndWritesItsHearing)
{
    auto session = std::make_unique<MainWindowSession>(parts.makeStore());
    chooseCaseRoot(*session, parts.caseRoot());

    ASSERT_TRUE(session->ui().click(QStringLiteral("processNewMessagesButton")));
    ASSERT_GE(waitForRecentRow(*session, EndToEndParts::newCaseNumber, QStringLiteral("已归档"), runTimeout), 0)
        << storeReport(session->store());
    expectArchivedDetail(*session);
    if (HasFatalFailure())
        return;

    EXPECT_EQ(EndToEndParts::tree(parts.newCaseFolder()).keys(),
              (QStringList{QStringLiteral("传票.pdf"), QStringLiteral("起诉状.pdf")}));
    EXPECT_EQ(parts.calendarEvents().size(), 1);
}

} // namespace
