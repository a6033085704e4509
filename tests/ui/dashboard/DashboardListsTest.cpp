/*
 * Checks what the dashboard derives from the task list: counts, pipeline stages, priority panels,
 * metric values and the short texts of a task. dashboardCounts turns the list into totals and the
 * positions of the first tasks of some kinds. Stages and metrics are built from those counts
 * alone, while the priority panels also need the list, to find the tasks at these positions. The
 * current time and the zone are passed in, so the results depend neither on the clock nor on the
 * machine's own zone.
 */
#include "common/TestSupport.h"
#include "ui/dashboard/DashboardCounts.h"
#include "ui/dashboard/DeliveryPipelineStage.h"
#include "ui/dashboard/DeliveryTaskTexts.h"
#include "ui/dashboard/OverviewMetricValues.h"
#include "ui/dashboard/PriorityPanelContent.h"
#include "ui/design/DeliveryTaskLabels.h"

#include <gtest/gtest.h>

namespace {

// Has to stay above now, todayRows and textRows, which use it at start-up, directly or through
// now. Below them, it would be read before it is constructed.
const QTimeZone shanghai = QTimeZone(QByteArrayLiteral("Asia/Shanghai"));
// 10:00 on 6 May 2024 in Shanghai.
const QDateTime now(QDate(2024, 5, 6), QTime(10, 0), shanghai);

// auditComplete stays unset unless given, and unset is not the same as false: a completed task
// with false still counts as waiting for its archive, one with nothing recorded does not. A new id
// is made on each call, so two lists from sampleTasks() hold different tasks.
DeliveryTask task(DeliveryTaskStatus status, QDateTime receivedAt, std::optional<bool> auditComplete = std::nullopt)
{
    return {.id = QUuid::createUuid(), .receivedAt = std::move(receivedAt), .status = status,
            .archiveAuditComplete = auditComplete};
}

// Given to dashboardCounts as its test for a downloadable task, so in these tests that count rests
// on the status alone.
bool readyOnly(const DeliveryTask &task)
{
    return task.status == DeliveryTaskStatus::readyToDownload;
}

// Newest first, as the store keeps them.
QList<DeliveryTask> sampleTasks()
{
    // The tests below rely on these positions: 0 ignored, 1 and 6 ready, 2 completed with an
    // incomplete audit, 3 pending review, 4 completed, 5 downloaded. Adding or moving a task
    // changes the counts and first positions they expect.
    return {
        task(DeliveryTaskStatus::ignored, QDateTime(QDate(2024, 5, 6), QTime(9, 0), shanghai)),
        task(DeliveryTaskStatus::readyToDownload, QDateTime(QDate(2024, 5, 6), QTime(0, 0), shanghai)),
        task(DeliveryTaskStatus::completed, QDateTime(QDate(2024, 5, 5), QTime(23, 59), shanghai), false),
        task(DeliveryTaskStatus::pendingReview, QDateTime(QDate(2024, 5, 5), QTime(20, 0), shanghai)),
        task(DeliveryTaskStatus::completed, QDateTime(QDate(2024, 5, 4), QTime(8, 0), shanghai)),
        task(DeliveryTaskStatus::downloaded, QDateTime(QDate(2024, 5, 3), QTime(8, 0), shanghai)),
        task(DeliveryTaskStatus::readyToDownload, QDateTime(QDate(2024, 5, 2), QTime(8, 0), shanghai)),
    };
}

TEST(DashboardCountsTest, OnePassCountsEveryList)
{
    const DashboardCounts counts = dashboardCounts(sampleTasks(), readyOnly, now, shanghai);
    // Active is the seven tasks less the ignored one. The task at 2 counts twice, as completed
    // (with 4) and as pending archive (with 5), and since it is newer than 5 it is the first
    // pending archive. Received today are 0 and 1, so an ignored task counts there too.
    EXPECT_EQ(counts, (DashboardCounts {.active = 6, .downloadable = 2, .pendingReview = 1, .pendingArchive = 2,
                                        .completed = 2, .receivedToday = 2, .firstDownloadable = 1,
                                        .firstPendingReview = 3, .firstPendingArchive = 2}));
}

struct TodayRow {
    const char *name;
    QDateTime receivedAt;
    bool countsToday;
};

// Today is the calendar day in Shanghai, from midnight up to the next midnight. lastMinuteToday is
// later than now, which is 10:00, and still counts. 16:00 UTC on 5 May is 00:00 on 6 May at UTC+8,
// so that task counts although its own date reads a day earlier.
const TodayRow todayRows[] = {
    {"midnightToday", QDateTime(QDate(2024, 5, 6), QTime(0, 0), shanghai), true},
    {"lastMinuteYesterday", QDateTime(QDate(2024, 5, 5), QTime(23, 59), shanghai), false},
    {"lastMinuteToday", QDateTime(QDate(2024, 5, 6), QTime(23, 59, 59), shanghai), true},
    {"midnightTomorrow", QDateTime(QDate(2024, 5, 7), QTime(0, 0), shanghai), false},
    {"sameInstantInUTC", QDateTime(QDate(2024, 5, 5), QTime(16, 0), QTimeZone::utc()), true},
};

class TodayCountTest : public testing::TestWithParam<TodayRow> {};

TEST_P(TodayCountTest, TheDayOfTheZone)
{
    const QList<DeliveryTask> tasks {task(DeliveryTaskStatus::ignored, GetParam().receivedAt)};
    EXPECT_EQ(dashboardCounts(tasks, readyOnly, now, shanghai).receivedToday, GetParam().countsToday ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, TodayCountTest, testing::ValuesIn(todayRows),
                         [](const testing::TestParamInfo<TodayRow> &info) { return info.param.name; });

TEST(PipelineStagesTest, FiveStagesInOrderWithTheirDestinations)
{
    const QList<DeliveryPipelineStage> stages =
        pipelineStages({.active = 6, .downloadable = 2, .pendingReview = 1, .pendingArchive = 2, .completed = 3});
    // Ends the test when the size is wrong, because at(2) below must not be called past the end of
    // the list.
    ASSERT_EQ(stages.size(), 5);
    // The inbox and download stages lead to the same section, so a stage cannot be told apart by
    // its destination; the first string differs for each.
    const QList<DeliveryPipelineStage> expected {
        {QStringLiteral("inbox"), QStringLiteral("在途送达"), 6, QStringLiteral("tray.full"), AppPalette::info,
         AppSection::inbox},
        {QStringLiteral("download"), QStringLiteral("可下载"), 2, QStringLiteral("arrow.down.doc"), AppPalette::accent,
         AppSection::inbox},
        {QStringLiteral("review"), QStringLiteral("异常闸门"), 1, QStringLiteral("exclamationmark.triangle"),
         AppPalette::negative, AppSection::review},
        {QStringLiteral("archive"), QStringLiteral("待归档"), 2, QStringLiteral("tray.and.arrow.down"),
         AppPalette::warning, AppSection::downloaded},
        {QStringLiteral("closed"), QStringLiteral("已闭环"), 3, QStringLiteral("checkmark.seal"), AppPalette::positive,
         AppSection::archived},
    };
    EXPECT_EQ(stages, expected);
    EXPECT_EQ(stages.at(2).toolTip(), QStringLiteral("查看异常闸门"));
    EXPECT_EQ(stages.at(2).accessibleName(), QStringLiteral("异常闸门，1 项"));
}

TEST(PriorityPanelsTest, NewestTaskOfEachListAndEmptyPanels)
{
    const QList<DeliveryTask> tasks = sampleTasks();
    // The counts hold positions in the list, so both arguments must come from the same list in the
    // same order.
    const QList<PriorityPanelContent> panels =
        priorityPanels(tasks, dashboardCounts(tasks, readyOnly, now, shanghai), shanghai);
    ASSERT_EQ(panels.size(), 3);
    EXPECT_EQ(panels.at(0).title, QStringLiteral("立即处理"));
    EXPECT_TRUE(panels.at(0).emphasized);
    EXPECT_EQ(panels.at(0).buttonTitle(), QStringLiteral("共 2 项"));
    // The task at position 1 arrived at 00:00 in Shanghai, which the 12-hour clock writes as 12:00
    // in the morning. The older ready task at 6 is not the one shown, but it is part of the
    // button's total of 2.
    EXPECT_EQ(panels.at(0).task->receivedTime, QStringLiteral("5月6日 上午12:00"));
    EXPECT_EQ(panels.at(1).actionTitle, QStringLiteral("处理异常"));
    EXPECT_EQ(panels.at(1).destination, AppSection::review);
    EXPECT_FALSE(panels.at(1).emphasized);
    // A completed task whose audit is incomplete waits in the third panel under its own badge title.
    EXPECT_EQ(panels.at(2).task->statusTitle, QStringLiteral("已归档"));
    EXPECT_EQ(panels.at(2).destination, AppSection::downloaded);

    // Default counts must carry no first position, as an empty list has nothing to look up. The
    // panels then hold no task, and their buttons fall back to a title without a number.
    const QList<PriorityPanelContent> empty = priorityPanels({}, {}, shanghai);
    for (const PriorityPanelContent &panel : empty) {
        EXPECT_EQ(panel.buttonTitle(), QStringLiteral("查看"));
        EXPECT_FALSE(panel.task.has_value());
    }
    EXPECT_EQ(empty.at(2).emptyText, QStringLiteral("当前没有待归档文书"));
}

TEST(OverviewMetricValuesTest, FourCountsInOrder)
{
    // The four numbers differ, so two metrics that change places cannot pass unnoticed. They are
    // expected in display order, which is not the order of the fields: receivedToday comes first.
    const QList<OverviewMetricValue> metrics =
        overviewMetricValues({.downloadable = 2, .pendingReview = 1, .pendingArchive = 4, .receivedToday = 3});
    const QList<OverviewMetricValue> expected {
        {3, QStringLiteral("今日送达"), QStringLiteral("calendar")},
        {2, QStringLiteral("待下载"), QStringLiteral("arrow.down.doc")},
        {1, QStringLiteral("异常"), QStringLiteral("exclamationmark.triangle")},
        {4, QStringLiteral("已下载"), QStringLiteral("tray.and.arrow.down")},
    };
    EXPECT_EQ(metrics, expected);
}

// The table gives names as char literals with Chinese text, which have to be decoded as UTF-8.
DeliveryDocument document(const char *name)
{
    return {.name = QString::fromUtf8(name)};
}

struct TextRow {
    const char *name;
    DeliveryTask task;
    const char *documentSummary;
    const char *statusLabel;
    const char *caseNumber;
    const char *courtName;
};

// The summary is the review reason in the row that has one, otherwise the name of the first
// document, or a placeholder when neither is known. With three documents the number includes the
// one named: 传票.pdf 等 3 份. A court name or case number set to QString() is shown as it stands; the
// placeholder is for one left unset.
const TextRow textRows[] = {
    {"nothingKnown", {.status = DeliveryTaskStatus::pendingReview}, "送达文书待获取", "异常待处理", "案号待确认",
     "法院待确认"},
    {"reviewReason", {.courtName = QString(), .caseNumber = QString(), .status = DeliveryTaskStatus::pendingReview,
                      .reviewReason = QStringLiteral("目录不唯一")},
     "目录不唯一", "异常待处理", "", ""},
    {"oneDocument", {.status = DeliveryTaskStatus::readyToDownload, .documents = {document("判决书.pdf")}},
     "判决书.pdf", "可下载", "案号待确认", "法院待确认"},
    {"threeDocuments",
     {.status = DeliveryTaskStatus::downloaded,
      .documents = {document("传票.pdf"), document("起诉状.pdf"), document("证据.pdf")}},
     "传票.pdf 等 3 份", "已下载待归档", "案号待确认", "法院待确认"},
    {"completed", {.status = DeliveryTaskStatus::completed}, "送达文书待获取", "已归档", "案号待确认", "法院待确认"},
    {"preliminarilyIgnored", {.status = DeliveryTaskStatus::ignored}, "送达文书待获取", "初步忽略", "案号待确认",
     "法院待确认"},
    {"finallyIgnored", {.finalIgnoredAt = now, .status = DeliveryTaskStatus::ignored}, "送达文书待获取", "最终忽略",
     "案号待确认", "法院待确认"},
};

class DeliveryTaskTextsTest : public testing::TestWithParam<TextRow> {};

TEST_P(DeliveryTaskTextsTest, MatchesTable)
{
    const TextRow &row = GetParam();
    EXPECT_EQ(DeliveryTaskTexts::documentSummary(row.task), QString::fromUtf8(row.documentSummary));
    // For ignored tasks the label looks beyond the status: a set finalIgnoredAt turns 初步忽略 into
    // 最终忽略.
    EXPECT_EQ(DeliveryTaskLabels::status(row.task), QString::fromUtf8(row.statusLabel));
    EXPECT_EQ(DeliveryTaskLabels::caseNumber(row.task), QString::fromUtf8(row.caseNumber));
    EXPECT_EQ(DeliveryTaskLabels::courtName(row.task), QString::fromUtf8(row.courtName));
}

INSTANTIATE_TEST_SUITE_P(Rows, DeliveryTaskTextsTest, testing::ValuesIn(textRows),
                         [](const testing::TestParamInfo<TextRow> &info) { return info.param.name; });

} // namespace
