#include "EndToEndParts.h"
#include "MainWindowSession.h"

#include "common/AwaitTask.h"
#include "common/TestSupport.h"
#include "app/MainWindow.h"
#include "app/RootView.h"
#include "store/DeliveryStore.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QJsonDocument>

#include <gtest/gtest.h>

// A task prints as the JSON the task file holds, so a difference after a restart can be read.
void PrintTo(const DeliveryTask &task, std::ostream *stream)
{
    *stream << QJsonDocument(task.toJson()).toJson(QJsonDocument::Compact).toStdString();
}

namespace {

constexpr int runTimeout = 90000;
constexpr int screenTimeout = 10000;

QString labelText(MainWindowSession &session, const QString &objectName)
{
    return session.ui().text(objectName);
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
        lines.append(QStringLiteral("task %1 %2 %3").arg(task.caseNumber.value_or(QString()), rawValue(task.status), task.auditNote));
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
        EXPECT_TRUE(WindowDriver::waitUntil(
            [&] { return labelText(session, QStringLiteral("matchedCasePath")) == parts.newCaseFolder(); }, screenTimeout));
        const QStringList detail = WindowDriver::shownTexts(session.ui().find(QStringLiteral("deliveryDetailView")));
        EXPECT_TRUE(detail.contains(QStringLiteral("传票.pdf"))) << detail.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(detail.contains(QStringLiteral("已添加到开庭日历"))) << detail.join(QLatin1Char('|')).toStdString();
    }

    // The calendar screen lists the hearing the summons names, with its place.
    void expectHearingListed(MainWindowSession &session)
    {
        ASSERT_TRUE(session.select(AppSection::calendar));
        QAbstractItemView *upcoming = nullptr;
        int row = -1;
        ASSERT_TRUE(WindowDriver::waitUntil(
            [&] {
                upcoming = session.ui().find<QAbstractItemView>(QStringLiteral("upcomingHearingList"));
                row = upcoming ? WindowDriver::rowContaining(upcoming, EndToEndParts::newCaseNumber) : -1;
                return row >= 0;
            },
            screenTimeout));
        WindowDriver::clickRow(upcoming, row);
        ASSERT_TRUE(WindowDriver::waitUntil(
            [&] { return labelText(session, QStringLiteral("hearingDetailCaseNumber")) == EndToEndParts::newCaseNumber; },
            screenTimeout));
        const QStringList detail = WindowDriver::shownTexts(session.ui().find(QStringLiteral("hearingDetailPane")));
        EXPECT_TRUE(detail.contains(QStringLiteral("第一法庭"))) << detail.join(QLatin1Char('|')).toStdString();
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

    expectHearingListed(*session);
    if (HasFatalFailure())
        return;

    const QMap<QString, QString> filed = EndToEndParts::tree(parts.newCaseFolder());
    EXPECT_EQ(filed.keys(), (QStringList{QStringLiteral("传票.pdf"), QStringLiteral("起诉状.pdf")}));
    const QList<QByteArray> events = parts.calendarEvents();
    ASSERT_EQ(events.size(), 1);
    EXPECT_TRUE(events.first().contains(
        "DTSTART:" + parts.hearingStart().toUTC().toString(QStringLiteral("yyyyMMddTHHmmssZ")).toLatin1()))
        << events.first().toStdString();
    session->waitUntilSettled();
    const QList<DeliveryTask> tasks = session->store().tasks();

    // A new launch on the same folders shows the same.
    session.reset();
    session = std::make_unique<MainWindowSession>(parts.makeStore());
    EXPECT_EQ(session->store().tasks(), tasks);
    expectArchivedDetail(*session);
    if (HasFatalFailure())
        return;
    expectHearingListed(*session);
    EXPECT_EQ(EndToEndParts::tree(parts.newCaseFolder()), filed);
    EXPECT_EQ(parts.calendarEvents(), events);
}

TEST_F(MainWindowEndToEndTest, PastedMessageIsDownloadedAndArchived)
{
    auto session = std::make_unique<MainWindowSession>(parts.makeStore());
    chooseCaseRoot(*session, parts.caseRoot());

    ASSERT_TRUE(session->ui().click(QStringLiteral("pasteMessageButton")));
    QApplication::clipboard()->setText(EndToEndParts::pastedMessage());
    ASSERT_TRUE(session->ui().click(QStringLiteral("pasteFromClipboardButton")));
    ASSERT_TRUE(session->ui().click(QStringLiteral("importMessageButton")));
    // The sheet closes and the window shows the new task in the inbox while it downloads.
    ASSERT_TRUE(WindowDriver::waitUntil(
        [&] {
            return session->ui().find(QStringLiteral("pastedMessageImportView")) == nullptr
                   && session->window()->rootView()->selection() == AppSection::inbox
                   && labelText(*session, QStringLiteral("detailCaseNumber")) == EndToEndParts::pastedCaseNumber;
        },
        screenTimeout))
        << storeReport(session->store());

    ASSERT_TRUE(session->select(AppSection::dashboard));
    const int row = waitForRecentRow(*session, EndToEndParts::pastedCaseNumber, QStringLiteral("已归档"), runTimeout);
    ASSERT_GE(row, 0) << storeReport(session->store());
    WindowDriver::clickRow(recentTable(*session), row);
    ASSERT_TRUE(WindowDriver::waitUntil(
        [&] { return labelText(*session, QStringLiteral("detailCaseNumber")) == EndToEndParts::pastedCaseNumber; },
        screenTimeout));
    // The detail settles once the archive's log entries are written.
    EXPECT_TRUE(WindowDriver::waitUntil(
        [&] { return labelText(*session, QStringLiteral("matchedCasePath")) == parts.pastedCaseFolder(); },
        screenTimeout))
        << WindowDriver::shownTexts(session->ui().find(QStringLiteral("deliveryDetailView"))).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(EndToEndParts::tree(parts.pastedCaseFolder()).keys(), QStringList{QStringLiteral("举证通知书.pdf")});
    EXPECT_TRUE(EndToEndParts::tree(parts.newCaseFolder()).isEmpty());
}

} // namespace
