/*
 * Builds a Messages database for each case, lets a DeliveryStore synchronise from it with a small
 * page size, and compares the outcome with one computed from a single read of all the rows. The
 * expected side calls DeliveryStore's own static steps, reconciling the known tasks first and then
 * making a batch of the new messages. SetUp must finish the database before the known tasks are
 * read back from it. The comparison covers tasks, task file, cursor, summary, selection and audit
 * log.
 */
#include "common/AwaitTask.h"
#include "common/MessagesDatabaseFixture.h"
#include "StoreTestSupport.h"
#include "common/TestSupport.h"

#include "intake/SQLiteMessagesDataSource.h"
#include "model/JSONLAuditStore.h"
#include "platform/core/DateFormats.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <tuple>

namespace {

constexpr qint64 nanosecondsPerSecond = 1000000000;
// As nanoseconds this is 7.37e17, which still fits in a qint64; both constants are qint64 so that
// the products are never computed as int.
constexpr qint64 firstSecond = 737000000; // seconds after 2001, in 2024

QString linkedText(qint64 rowID)
{
    // The link is joined on after arg() has run, so a percent sign in it could not be taken for a
    // placeholder.
    return QStringLiteral("【北京市朝阳区人民法院】（2024）京0105民初%1号张三：请查收送达文书 ").arg(rowID) + deliveryLink();
}

// Three kinds of court text take turns: a delivery link, a notice without one, and text the parser rejects.
QString courtText(qint64 rowID)
{
    // Rows 3, 6 and 9 get the notice, rows 1, 4 and 7 the link, rows 2, 5 and 8 the rejected text,
    // so even a short run mixes the kinds within a page.
    switch (rowID % 3) {
    case 0:
        return QStringLiteral("【北京市朝阳区人民法院】（2024）京0105民初%1号张三：请关注案件进展。").arg(rowID);
    case 1:
        return linkedText(rowID);
    default:
        return QStringLiteral("您好");
    }
}

// The defaults describe a message received from the court, so most cases set just rowID and date.
// Designated initialisers must follow the order of these fields.
struct SyncRow {
    qint64 rowID = 0;
    qint64 date = 0; // nanoseconds after 2001, as the Messages database stores them
    qint64 handleID = 1; // 1 is the court, 2 another sender
    int isFromMe = 0;
};

// Row IDs and dates that make a run of rows in one second, in row order.
QList<SyncRow> rowsInOrder(int count)
{
    QList<SyncRow> rows;
    // Row 1 falls at second 737000001 and each later row one second after the row before it, so
    // newest first means descending row IDs.
    for (int index = 1; index <= count; ++index)
        rows.append({.rowID = index, .date = (firstSecond + index) * nanosecondsPerSecond});
    return rows;
}

struct PagedSyncCase {
    const char *name;
    int pageSize = 2;
    QList<SyncRow> rows {};
    // Tasks the store already has, by row ID; each waits in review for want of a link.
    QList<qint64> knownRowIDs {};
    DeliveryProcessingScope scope = DeliveryProcessingScope::allDeliveries;
    // A row whose date is stored as a real number, which only the database can order.
    std::optional<qint64> realDateRowID {};
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PagedSyncCase; a failure then shows the case name.
void PrintTo(const PagedSyncCase &row, std::ostream *stream)
{
    *stream << row.name;
}

QList<SyncRow> withOtherSenders(QList<SyncRow> rows)
{
    // Rows 40 and 41 share their dates with rows 3 and 4, which puts them inside the run in date
    // order although their IDs are the highest. The run must stay shorter than 40 rows, or the IDs
    // collide.
    rows.append({.rowID = 40, .date = (firstSecond + 3) * nanosecondsPerSecond, .handleID = 2});
    rows.append({.rowID = 41, .date = (firstSecond + 4) * nanosecondsPerSecond, .isFromMe = 1});
    return rows;
}

// The first three cases put the row count below, at and above the page size: 3 of 4, 3 of 3, 4 of
// 3. With equal dates, rows 2, 3, 4 and 6 share the newest second, so pages of two must split them
// however ties are broken. The nanosecond case has the newest-first order 3, 1, 4, 2, which
// neither row IDs nor milliseconds give.
const QList<PagedSyncCase> pagedSyncCases = {
    {.name = "FewerRowsThanAPage", .pageSize = 4, .rows = rowsInOrder(3)},
    {.name = "ExactlyOnePage", .pageSize = 3, .rows = rowsInOrder(3)},
    {.name = "OneRowMoreThanAPage", .pageSize = 3, .rows = rowsInOrder(4)},
    {.name = "SeveralPagesWithOtherSendersBetween", .pageSize = 2, .rows = withOtherSenders(rowsInOrder(9))},
    {.name = "EqualDatesAcrossAPageBoundary",
     .pageSize = 2,
     .rows = {{.rowID = 1, .date = (firstSecond + 10) * nanosecondsPerSecond},
              {.rowID = 2, .date = (firstSecond + 20) * nanosecondsPerSecond},
              {.rowID = 3, .date = (firstSecond + 20) * nanosecondsPerSecond},
              {.rowID = 4, .date = (firstSecond + 20) * nanosecondsPerSecond},
              {.rowID = 5, .date = (firstSecond + 5) * nanosecondsPerSecond},
              {.rowID = 6, .date = (firstSecond + 20) * nanosecondsPerSecond}}},
    // The same received time to the millisecond; the database orders by the nanoseconds.
    {.name = "DatesWithinOneMillisecond",
     .pageSize = 2,
     .rows = {{.rowID = 1, .date = firstSecond * nanosecondsPerSecond + 2},
              {.rowID = 2, .date = firstSecond * nanosecondsPerSecond},
              {.rowID = 3, .date = firstSecond * nanosecondsPerSecond + 3},
              {.rowID = 4, .date = firstSecond * nanosecondsPerSecond + 1}}},
    {.name = "KnownTasksInDifferentPages", .pageSize = 2, .rows = rowsInOrder(7), .knownRowIDs = {1, 4, 6}},
    {.name = "NewMessagesAfterTheKnownOnes",
     .pageSize = 2,
     .rows = rowsInOrder(8),
     .knownRowIDs = {1, 3},
     .scope = DeliveryProcessingScope::newMessages},
    // Dates in seconds; row 5's becomes half a second later, stored as a real number, which the database
    // sorts before row 6 of the same whole second.
    {.name = "RealDateInALaterPage",
     .pageSize = 2,
     .rows = {{.rowID = 1, .date = firstSecond + 1},
              {.rowID = 2, .date = firstSecond + 2},
              {.rowID = 3, .date = firstSecond + 3},
              {.rowID = 4, .date = firstSecond + 4},
              {.rowID = 5, .date = firstSecond + 5},
              {.rowID = 6, .date = firstSecond + 5}},
     .knownRowIDs = {2},
     .realDateRowID = 5},
};

// The store's order: newest first, equal times in the order given.
void sortNewestFirst(QList<DeliveryTask> &tasks)
{
    // Stability matters: tasks whose times agree to the millisecond compare as equal here, and
    // their order from the database survives only because the sort leaves equal elements in place.
    std::stable_sort(tasks.begin(), tasks.end(), [](const DeliveryTask &first, const DeliveryTask &second) {
        return first.receivedAt > second.receivedAt;
    });
}

// Leaves out what differs from run to run: a new task's fresh id.
QList<DeliveryTask> withoutNewIDs(QList<DeliveryTask> tasks, const QList<DeliveryTask> &known)
{
    for (DeliveryTask &task : tasks) {
        // An id that belongs to a known task is kept, so a store that gave such a task a new id
        // would still fail the comparison. The list is a copy, and the caller's tasks keep their
        // ids.
        if (std::none_of(known.cbegin(), known.cend(), [&](const DeliveryTask &old) { return old.id == task.id; }))
            task.id = QUuid();
    }
    return tasks;
}

using AuditLine = std::tuple<AuditEventKind, AuditOutcome, std::optional<qint64>, std::optional<int>>;

QList<AuditLine> auditLines(const QList<AuditEvent> &events)
{
    // Keeps the fields the test can predict, in log order; task ids are left out because new tasks
    // get fresh ones.
    QList<AuditLine> lines;
    for (const AuditEvent &event : events)
        lines.append({event.kind, event.outcome, event.messageRowID, event.matchCount});
    return lines;
}

class PagedMessagesSyncTest : public testing::TestWithParam<PagedSyncCase>
{
protected:
    void SetUp() override
    {
        database = std::make_unique<MessagesDatabaseFixture>(folders.messagesDatabase());
        database->addHandle(1, QStringLiteral("+8612368"));
        database->addHandle(2, QStringLiteral("10086"));
        for (const SyncRow &row : GetParam().rows)
            database->addMessage({.rowID = row.rowID,
                                  .handleID = row.handleID,
                                  .date = row.date,
                                  .text = courtText(row.rowID),
                                  .isFromMe = row.isFromMe});
        // The addition runs in SQL because SyncRow holds whole numbers: 737000005 becomes
        // 737000005.5. It needs dates in seconds, since at 7.37e17 nanoseconds a double has no
        // room for the half.
        if (const std::optional<qint64> rowID = GetParam().realDateRowID)
            database->execute("UPDATE message SET date = date + 0.5 WHERE ROWID = "
                              + QByteArray::number(*rowID));
        for (const qint64 rowID : GetParam().knownRowIDs) {
            // Reading the row back gives the known task the received time that the data source
            // itself derives from the stored date.
            const RawMessageRecord record = recordOf(rowID);
            known.append(DeliveryTask{.id = QUuid::createUuid(),
                                      .messageID = rowID,
                                      .receivedAt = record.receivedAt,
                                      .sender = QStringLiteral("12368"),
                                      .status = DeliveryTaskStatus::pendingReview,
                                      .reviewReason = QStringLiteral("短信原文中未识别到可用的法院送达链接")});
        }
        // The row IDs are listed in ascending order, so without this the store would start with
        // its oldest task first.
        sortNewestFirst(known);
    }

    RawMessageRecord recordOf(qint64 rowID) const
    {
        const QList<RawMessageRecord> records =
            awaitTask(SQLiteMessagesDataSource(QUrl::fromLocalFile(folders.messagesDatabase())).fetchMessages({rowID}));
        // ASSERT_EQ cannot be used in a function that returns a value; value(0) yields a default
        // record if nothing was found.
        EXPECT_EQ(records.size(), 1);
        return records.value(0);
    }

    // Declared before database, so it is destroyed after the fixture that uses a file in it.
    StoreFolders folders;
    std::unique_ptr<MessagesDatabaseFixture> database;
    QList<DeliveryTask> known;
};

// The synchronisation reads the rows a page at a time; what it makes must be what one batch over every
// row, read at once in the database's newest-first order, makes.
TEST_P(PagedMessagesSyncTest, MakesWhatOneBatchOverAllRowsMakes)
{
    const PagedSyncCase &row = GetParam();
    const auto source = std::make_shared<SQLiteMessagesDataSource>(QUrl::fromLocalFile(folders.messagesDatabase()));
    // The expected read starts where the known tasks end only for newMessages; otherwise it has no
    // cursor and covers the known rows too.
    const std::optional<MessagesReadCursor> cursor =
        row.scope == DeliveryProcessingScope::newMessages ? DeliveryStore::fallbackMessagesCursor(known) : std::nullopt;
    const QList<RawMessageRecord> all = awaitTask(source->fetchMessages(std::nullopt, cursor));
    QSet<qint64> knownIDs;
    for (const DeliveryTask &task : std::as_const(known))
        knownIDs.insert(task.messageID);
    const TaskReconciliation reconciliation = DeliveryStore::reconcileExistingTasks(known, all, {}, false);
    const DeliverySyncBatch batch = DeliveryStore::makeSyncBatch(all, {}, false, knownIDs, true);
    // Known tasks stand before new ones, and the stable sort keeps them there when the times are
    // equal.
    QList<DeliveryTask> expectedTasks = reconciliation.tasks + batch.importedTasks;
    sortNewestFirst(expectedTasks);
    // first() below needs an imported task.
    ASSERT_FALSE(batch.importedTasks.isEmpty());

    DeliveryStoreServices services = folders.services();
    // A second source on the same file; the page size is its one difference from the source used
    // for the expected values.
    services.messagesDataSource =
        std::make_shared<SQLiteMessagesDataSource>(QUrl::fromLocalFile(folders.messagesDatabase()), row.pageSize);
    DeliveryStore store(known, AppSafetySettings{}, services, true);
    awaitTask(store.synchronizeMessages(row.scope));

    ASSERT_EQ(store.syncState().kind, DeliverySyncState::Kind::succeeded) << store.syncState().detail.toStdString();
    EXPECT_EQ(withoutNewIDs(store.tasks(), known), withoutNewIDs(expectedTasks, known));
    // Here the ids are compared as they are, so the file must hold the same fresh ids as the
    // store.
    EXPECT_EQ(DeliveryTask::decodeList(readTestFile(folders.taskFile())), store.tasks());
    // Taken over all rows, so a cursor that covers just one page fails unless that page holds the
    // latest row.
    EXPECT_EQ(store.messagesCursor(), MessagesReadCursor::latest(all));

    DeliverySyncSummary summary = batch.summary;
    summary.scope = row.scope;
    for (const QUuid &id : reconciliation.resolvedTaskIDs) {
        const std::optional<DeliveryTask> resolved = store.task(id);
        ASSERT_TRUE(resolved);
        // The conditional picks which counter to increment, so each resolved task counts once.
        ++(resolved->status == DeliveryTaskStatus::ignored ? summary.ignoredCount : summary.resolvedReviewCount);
    }
    EXPECT_EQ(store.syncState().summary, summary);
    const std::optional<DeliveryTask> selected = store.task(store.selectedTaskID().value_or(QUuid()));
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->messageID, batch.importedTasks.first().messageID);

    QList<AuditLine> expectedAudit;
    // Expected order: imported tasks, then resolved ones, then one closing event. A pending task
    // gives manualReviewRequired and stopped, a ready one caseMatchEvaluated and succeeded.
    for (const DeliveryTask &task : batch.importedTasks) {
        const AuditEventKind kind = task.status == DeliveryTaskStatus::pendingReview ? AuditEventKind::manualReviewRequired
                                    : task.status == DeliveryTaskStatus::ignored   ? AuditEventKind::deliveryIgnored
                                                                                   : AuditEventKind::caseMatchEvaluated;
        expectedAudit.append({kind,
                              task.status == DeliveryTaskStatus::readyToDownload ? AuditOutcome::succeeded
                                                                                 : AuditOutcome::stopped,
                              task.messageID, 0});
    }
    for (const QUuid &id : reconciliation.resolvedTaskIDs) {
        const DeliveryTask resolved = *store.task(id);
        const bool ignored = resolved.status == DeliveryTaskStatus::ignored;
        expectedAudit.append({ignored ? AuditEventKind::deliveryIgnored : AuditEventKind::caseMatchEvaluated,
                              ignored ? AuditOutcome::stopped : AuditOutcome::succeeded, resolved.messageID, 0});
    }
    // The closing event has no row ID and carries the number of imported tasks in matchCount;
    // resolved tasks are not counted in it.
    expectedAudit.append({AuditEventKind::messagesSynchronized, AuditOutcome::succeeded, std::nullopt,
                          batch.summary.importedCount});
    EXPECT_EQ(auditLines(JSONLAuditStore::decodeLog(readTestFile(folders.auditFile()))), expectedAudit);
}

INSTANTIATE_TEST_SUITE_P(PageBoundaries, PagedMessagesSyncTest, testing::ValuesIn(pagedSyncCases),
                         [](const testing::TestParamInfo<PagedSyncCase> &info) { return info.param.name; });

} // namespace
