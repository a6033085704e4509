/*
 * Runs the scan of archived cases for summonses against a store with real PDF files and a test
 * calendar, then checks the pure functions that word its refusals and results. A scan is awaited
 * to its end and judged by its summary, its message, the calendar events and the task records.
 * Progress exists just while a scan runs, so tests that need it connect to the store's changed
 * signal beforehand. Preconditions such as a busy store, denied access or no suitable case end the
 * call with a message and without entering the scanning state. Table tests cover the block
 * reasons, the authorisation texts and the summary sentence.
 */
#include "common/AwaitTask.h"
#include "HearingStoreFixture.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

namespace {

QString caseNumberOf(int serial)
{
    return QStringLiteral("（2024）京0105民初%1号").arg(serial);
}

// Adds archived cases on disk and a progress recorder to the hearing fixture. The recorder's
// fields belong to the fixture, so recording two stores in one test collects both into the same
// list and flag.
class ArchivedSummonsScanTest : public HearingStoreFixture
{
protected:
    // An archived task whose case folder holds a complaint and, when asked, a summons for its case.
    DeliveryTask archivedTask(int second, bool withSummons)
    {
        DeliveryTask task = makeTask(second, DeliveryTaskStatus::completed);
        // The argument sets the age, the case number and the hearing hour together, so tasks with
        // different values never share a hearing: 3 gives case 103 at 11：00, 2 gives case 102 at
        // 10：00.
        const QString number = caseNumberOf(100 + second);
        task.caseNumber = number;
        const QString caseFolder = folders.root() + QStringLiteral("/案件/") + number;
        task.matchedCasePath = caseFolder;
        // The complaint comes first, so the summons, if there is one, is documents.at(1); tests
        // rely on that position.
        task.documents = {writeDocument(caseFolder + QStringLiteral("/起诉状.pdf"), complaintLines(number))};
        if (withSummons)
            task.documents.append(writeDocument(caseFolder + QStringLiteral("/传票.pdf"),
                                                summonsLines(number, QStringLiteral("%1：00").arg(8 + second))));
        return task;
    }

    // Every progress the store published while `store` ran.
    void recordProgress(DeliveryStore &store)
    {
        // The store is also the connection's context, so the connection ends with the store. The
        // lambda writes to the fixture, which must outlive it; stores local to a test body do not
        // outlast the fixture.
        QObject::connect(&store, &DeliveryStore::changed, &store, [this, &store] {
            const std::optional<ArchivedSummonsScanProgress> progress = store.archivedSummonsScanProgress();
            // The signal can fire several times for one state, so a progress equal to the last one
            // is dropped and the list holds one entry per step.
            if (progress && (m_progress.isEmpty() || m_progress.last() != *progress))
                m_progress.append(*progress);
            // The flag latches: once a change was seen during a scan it stays true, although the
            // store has left that state by the time the test looks.
            m_sawScanning = m_sawScanning || store.isScanningArchivedSummons();
        });
    }

    QList<ArchivedSummonsScanProgress> m_progress;
    bool m_sawScanning = false;
};

TEST_F(ArchivedSummonsScanTest, WritesTheMissingHearingAndKeepsTheEarlierOne)
{
    const DeliveryTask missing = archivedTask(3, true);  // newest: scanned first
    const DeliveryTask written = archivedTask(2, true);
    DeliveryTask withoutPaths = archivedTask(4, true);
    // A path of mere white space counts as no path, so this case is left out of the scan although
    // its files exist on disk.
    for (DeliveryDocument &document : withoutPaths.documents)
        document.localPath = QStringLiteral(" \n");
    DeliveryTask downloaded = archivedTask(5, true);
    downloaded.status = DeliveryTaskStatus::downloaded;
    const auto store = makeStore({missing, written, withoutPaths, downloaded});
    // Recognising this summons first gives the task a successful calendar record. The later scan
    // must count it as retained and not write a second event.
    awaitTask(store->recognizeSummons(written.id));
    ASSERT_EQ(calendarEvents().size(), 1);
    recordProgress(*store);

    awaitTask(store->scanArchivedSummonses());

    // Two of the four tasks qualify, each with a complaint and a summons: 2 cases, 4 documents, 2
    // summonses. One event is new and one success is kept, which accounts for both summonses.
    const ArchivedSummonsScanSummary expected{.scannedCaseCount = 2,
                                              .scannedDocumentCount = 4,
                                              .recognizedSummonsCount = 2,
                                              .createdEventCount = 1,
                                              .retainedSuccessCount = 1};
    EXPECT_EQ(store->lastArchivedSummonsScanSummary(), expected);
    EXPECT_EQ(store->archivedSummonsScanMessage(),
              QStringLiteral("已检查 2 个已归档案件、4 份本地文书；识别到 2 份传票；新建日程 1 项；日历已有 0 项；沿用既有成功记录 1 项。"));
    // Each entry holds the number of cases finished before the current one, the total, and the
    // current case number. The count therefore starts at 0 and ends at 1 of 2.
    EXPECT_EQ(m_progress, (QList<ArchivedSummonsScanProgress>{{0, 2, *missing.caseNumber}, {1, 2, *written.caseNumber}}));
    EXPECT_FALSE(store->isScanningArchivedSummons());
    EXPECT_EQ(store->archivedSummonsScanProgress(), std::nullopt);

    EXPECT_EQ(calendarEvents().size(), 2);
    const DeliveryTask scanned = *store->task(missing.id);
    ASSERT_TRUE(scanned.hearingCalendarRecords.has_value());
    ASSERT_EQ(scanned.hearingCalendarRecords->size(), 1);
    EXPECT_EQ(scanned.hearingCalendarRecords->first().status, HearingCalendarWriteStatus::created);
    // The record is tied to the summons by the id of the document it was read from.
    EXPECT_EQ(scanned.hearingCalendarRecords->first().summonsID, missing.documents.at(1).id);
    EXPECT_EQ(store->task(withoutPaths.id)->summons, std::nullopt);
    EXPECT_EQ(store->task(downloaded.id)->summons, std::nullopt);
    // What the scan changed in memory must also have reached the saved file.
    EXPECT_EQ(savedTasks(), store->tasks());
}

TEST_F(ArchivedSummonsScanTest, StopsBetweenCasesAndReportsWhatWasDone)
{
    const DeliveryTask first = archivedTask(3, true);
    const DeliveryTask second = archivedTask(2, true);
    const DeliveryTask third = archivedTask(1, true);
    const auto store = makeStore({first, second, third});
    std::stop_source stop;
    // The stop arrives while the first case is being scanned.
    QObject::connect(store.get(), &DeliveryStore::changed, store.get(), [&] {
        // The request comes as soon as the first progress is visible, yet the first case is still
        // completed: the stop takes effect between cases. Later signals repeat the request, which
        // has no further effect on a stop_source.
        if (store->archivedSummonsScanProgress())
            stop.request_stop();
    });

    awaitTask(store->scanArchivedSummonses(stop.get_token()));

    EXPECT_EQ(store->archivedSummonsScanMessage(), QStringLiteral("已停止扫描；已完成 1 个案件。"));
    // A stopped scan leaves no summary, just the message. The first case keeps its summons and its
    // one event; the other two remain unread.
    EXPECT_EQ(store->lastArchivedSummonsScanSummary(), std::nullopt);
    EXPECT_FALSE(store->isScanningArchivedSummons());
    EXPECT_EQ(store->archivedSummonsScanProgress(), std::nullopt);
    EXPECT_EQ(calendarEvents().size(), 1);
    EXPECT_TRUE(store->task(first.id)->summons.has_value());
    EXPECT_EQ(store->task(second.id)->summons, std::nullopt);
    EXPECT_EQ(store->task(third.id)->summons, std::nullopt);
}

TEST_F(ArchivedSummonsScanTest, StopBeforeTheFirstCaseScansNothing)
{
    const DeliveryTask task = archivedTask(1, true);
    const auto store = makeStore({task});
    std::stop_source stop;
    // The token is already stopped when the scan begins, so the check must come before the first
    // case, not merely after each one.
    stop.request_stop();

    awaitTask(store->scanArchivedSummonses(stop.get_token()));

    EXPECT_EQ(store->archivedSummonsScanMessage(), QStringLiteral("已停止扫描；已完成 0 个案件。"));
    EXPECT_FALSE(store->isScanningArchivedSummons());
    EXPECT_EQ(store->task(task.id)->summons, std::nullopt);
    EXPECT_TRUE(calendarEvents().isEmpty());
}

TEST_F(ArchivedSummonsScanTest, ReviewAndUnwrittenSummonsesAreCountedApart)
{
    DeliveryTask task = archivedTask(1, false);
    const QString folder = *task.matchedCasePath;
    // Without a time this summons can't become an event, so it is counted for review. It still
    // counts as recognised.
    task.documents.append(writeDocument(folder + QStringLiteral("/传票一.pdf"), summonsLinesWithoutTime(*task.caseNumber)));
    task.documents.append(writeDocument(folder + QStringLiteral("/传票二.pdf"), summonsLines(*task.caseNumber)));
    // The hearing exists already, written for an earlier delivery of the same summons that is not archived.
    DeliveryTask earlier = makeTask(2, DeliveryTaskStatus::downloaded);
    // This delivery isn't archived, so it adds nothing to the scanned cases or documents. It
    // serves to put the same hearing in the calendar first.
    earlier.documents = {writeDocument(stagingFolder(earlier) + QStringLiteral("/传票.pdf"), summonsLines(*task.caseNumber))};
    const auto store = makeStore({task, earlier});
    awaitTask(store->recognizeSummons(earlier.id));
    ASSERT_EQ(calendarEvents().size(), 1);

    awaitTask(store->scanArchivedSummonses());

    // Three documents are the complaint and two summonses. Of the 2 recognised, one needs review
    // and one meets an event that exists already; no success is retained, because the archived
    // task itself had no record.
    const ArchivedSummonsScanSummary expected{.scannedCaseCount = 1,
                                              .scannedDocumentCount = 3,
                                              .recognizedSummonsCount = 2,
                                              .existingEventCount = 1,
                                              .reviewRequiredCount = 1};
    EXPECT_EQ(store->lastArchivedSummonsScanSummary(), expected);
    EXPECT_EQ(store->archivedSummonsScanMessage(),
              QStringLiteral("已检查 1 个已归档案件、3 份本地文书；识别到 2 份传票；新建日程 0 项；日历已有 1 项；待核对 1 项。"));
    EXPECT_EQ(calendarEvents().size(), 1);
}

TEST_F(ArchivedSummonsScanTest, DeniedAccessRefusesWithoutAskingAgain)
{
    prompt->setAnswer(std::nullopt);
    const auto store = makeStore({archivedTask(1, true)});
    // This call uses up the one prompt. The count of suggestions must still be 1 after the scan,
    // which shows that a refusal isn't followed by another question.
    awaitTask(store->requestCalendarAccess());
    ASSERT_EQ(prompt->suggestions().size(), 1);
    recordProgress(*store);

    awaitTask(store->scanArchivedSummonses());

    EXPECT_EQ(store->archivedSummonsScanMessage(), QStringLiteral("日历访问已被拒绝；请先在日历账户中重新允许。"));
    EXPECT_EQ(prompt->suggestions().size(), 1);
    EXPECT_FALSE(m_sawScanning);
    EXPECT_TRUE(calendarEvents().isEmpty());
}

TEST_F(ArchivedSummonsScanTest, BusyStoreOrNoCasesRefuseAndClearTheLastSummary)
{
    const DeliveryTask task = archivedTask(1, true);
    const auto store = makeStore({task});
    awaitTask(store->scanArchivedSummonses());
    ASSERT_TRUE(store->lastArchivedSummonsScanSummary().has_value());
    // Recording starts after the successful scan; started earlier, it would have set m_sawScanning
    // and made the last check meaningless.
    recordProgress(*store);

    // The id belongs to no task in the store. That a download is marked active is enough to refuse
    // the scan.
    DeliveryStoreTestAccess::setActiveDownloadTaskID(*store, QUuid::createUuid());
    awaitTask(store->scanArchivedSummonses());
    EXPECT_EQ(store->archivedSummonsScanMessage(), QStringLiteral("正在下载法院文书；完成后可扫描已归档传票。"));
    // A refused scan also clears the summary of the earlier successful one, so old numbers don't
    // stand beside the new message.
    EXPECT_EQ(store->lastArchivedSummonsScanSummary(), std::nullopt);

    DeliveryStoreTestAccess::setActiveDownloadTaskID(*store, std::nullopt);
    const auto empty = makeStore({makeTask(2, DeliveryTaskStatus::downloaded)});
    recordProgress(*empty);
    awaitTask(empty->scanArchivedSummonses());
    EXPECT_EQ(empty->archivedSummonsScanMessage(), QStringLiteral("没有找到带本地文书路径的已归档案件。"));
    EXPECT_FALSE(m_sawScanning);
}

// Pure decisions: the block reason, the authorisation text and the summary sentence.
struct BlockRow {
    const char *name;
    std::function<void(DeliveryStore &)> raise;
    const char *reason;
};

void PrintTo(const BlockRow &row, std::ostream *stream)
{
    *stream << row.name;
}

// Two rows raise two conditions at once to fix the order: scanning wins over archiving, and
// archiving wins over downloading. Processing and syncing share one text. A null reason means the
// scan may start.
const BlockRow blockRows[] = {
    {"idle", [](DeliveryStore &) {}, nullptr},
    {"scanning", [](DeliveryStore &s) { DeliveryStoreTestAccess::setScanningArchivedSummons(s, true); }, "已归档传票正在扫描。"},
    {"scanningBeforeArchive",
     [](DeliveryStore &s) {
         DeliveryStoreTestAccess::setScanningArchivedSummons(s, true);
         DeliveryStoreTestAccess::setActiveArchiveTaskID(s, QUuid::createUuid());
     },
     "已归档传票正在扫描。"},
    {"archiveBeforeDownload",
     [](DeliveryStore &s) {
         DeliveryStoreTestAccess::setActiveArchiveTaskID(s, QUuid::createUuid());
         DeliveryStoreTestAccess::setActiveDownloadTaskID(s, QUuid::createUuid());
     },
     "正在归档送达文书；完成后可扫描已归档传票。"},
    {"download", [](DeliveryStore &s) { DeliveryStoreTestAccess::setActiveDownloadTaskID(s, QUuid::createUuid()); },
     "正在下载法院文书；完成后可扫描已归档传票。"},
    {"processing", [](DeliveryStore &s) { DeliveryStoreTestAccess::setProcessing(s, true); },
     "正在同步或处理 12368 送达；完成后可扫描已归档传票。"},
    {"syncing", [](DeliveryStore &s) { DeliveryStoreTestAccess::setSyncState(s, DeliverySyncState::syncing()); },
     "正在同步或处理 12368 送达；完成后可扫描已归档传票。"},
    {"reindexing",
     [](DeliveryStore &s) { DeliveryStoreTestAccess::setCaseDirectoryState(s, ServiceConnectionState::checking()); },
     "案件目录正在重新索引；完成后可扫描已归档传票。"},
    {"managingLocalData", [](DeliveryStore &s) { DeliveryStoreTestAccess::setManagingLocalData(s, true); },
     "正在维护本地数据；完成后可扫描已归档传票。"},
};

class ScanBlockReasonTest : public testing::TestWithParam<BlockRow> {};

TEST_P(ScanBlockReasonTest, FirstReasonThatApplies)
{
    // Each row gets its own folders and store, so a condition raised for one row can't leak into
    // the next. The folders are declared first and thus outlive the store.
    StoreFolders folders;
    const auto store = folders.makeStore();
    GetParam().raise(*store);
    const std::optional<QString> expected =
        GetParam().reason ? std::optional(QString::fromUtf8(GetParam().reason)) : std::nullopt;
    EXPECT_EQ(store->archivedSummonsScanBlockReason(), expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, ScanBlockReasonTest, testing::ValuesIn(blockRows),
                         [](const testing::TestParamInfo<BlockRow> &info) { return info.param.name; });

struct AuthorizationRow {
    const char *name;
    // Kept as a plain number so that a row can hold a value without a named status, such as 7 in
    // the table; the test casts it.
    int status;
    std::optional<const char *> blockReason;
    const char *text;
};

void PrintTo(const AuthorizationRow &row, std::ostream *stream)
{
    *stream << row.name;
}

// With status 3 a block reason, where given, becomes the text itself; without one the general
// sentence is used. The unknown value 7 gets the same text as status 1, so it is treated as
// restricted.
const AuthorizationRow authorizationRows[] = {
    {"notDetermined", 0, std::nullopt, "尚未授予日历完全访问；点击后会请求授权。"},
    {"restricted", 1, std::nullopt, "日历账户限制了日历访问；请检查账户权限或隐私设置。"},
    {"denied", 2, std::nullopt, "日历访问已被拒绝；请先在日历账户中重新允许。"},
    {"fullAccessIdle", 3, std::nullopt, "需要先授予日历完全访问，才能扫描历史传票并写入或查重日程。"},
    {"fullAccessBusy", 3, "已归档传票正在扫描。", "已归档传票正在扫描。"},
    {"writeOnly", 4, std::nullopt, "当前仅允许写入，无法查重；请先授予日历完全访问。"},
    {"futureValue", 7, std::nullopt, "日历账户限制了日历访问；请检查账户权限或隐私设置。"},
};

class ScanAuthorizationTextTest : public testing::TestWithParam<AuthorizationRow> {};

TEST_P(ScanAuthorizationTextTest, MatchesTable)
{
    const AuthorizationRow &row = GetParam();
    const std::optional<QString> reason =
        row.blockReason ? std::optional(QString::fromUtf8(*row.blockReason)) : std::nullopt;
    EXPECT_EQ(DeliveryStore::archivedSummonsScanAuthorizationText(static_cast<CalendarAuthorizationStatus>(row.status),
                                                                  reason),
              QString::fromUtf8(row.text));
}

INSTANTIATE_TEST_SUITE_P(Rows, ScanAuthorizationTextTest, testing::ValuesIn(authorizationRows),
                         [](const testing::TestParamInfo<AuthorizationRow> &info) { return info.param.name; });

struct SummaryRow {
    const char *name;
    ArchivedSummonsScanSummary summary;
    const char *message;
};

void PrintTo(const SummaryRow &row, std::ostream *stream)
{
    *stream << row.name;
}

// Cases with documents, recognised, created and existing are stated even at 0; retained, review
// and failed appear when above 0. In everyPart the outcomes 1, 2, 3, 1 and 2 add up to the 9
// recognised. 12345 must be printed without a group separator.
const SummaryRow summaryRows[] = {
    {"zerosKeepTheFourFixedParts", {}, "已检查 0 个已归档案件、0 份本地文书；识别到 0 份传票；新建日程 0 项；日历已有 0 项。"},
    {"everyPart", {2, 12345, 9, 1, 2, 3, 1, 2},
     "已检查 2 个已归档案件、12345 份本地文书；识别到 9 份传票；新建日程 1 项；日历已有 2 项；沿用既有成功记录 3 项；待核对 1 项；未完成 2 项。"},
    {"onlyFailures", {.scannedCaseCount = 1, .scannedDocumentCount = 1, .recognizedSummonsCount = 1, .failedCount = 1},
     "已检查 1 个已归档案件、1 份本地文书；识别到 1 份传票；新建日程 0 项；日历已有 0 项；未完成 1 项。"},
};

class ScanSummaryMessageTest : public testing::TestWithParam<SummaryRow> {};

TEST_P(ScanSummaryMessageTest, MatchesTable)
{
    EXPECT_EQ(GetParam().summary.message(), QString::fromUtf8(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(Rows, ScanSummaryMessageTest, testing::ValuesIn(summaryRows),
                         [](const testing::TestParamInfo<SummaryRow> &info) { return info.param.name; });

} // namespace
