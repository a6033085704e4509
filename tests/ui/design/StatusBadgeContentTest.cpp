/*
 * Checks the text, symbol and tint of delivery status badges against two tables. The first feeds
 * statusBadgeContent a status and an optional title; the second feeds taskBadgeContent a task
 * together with its download state, because a failed download can change what a ready task shows.
 * Each table row runs as a test of its own, named after the row, so one failing row does not hide
 * the others.
 */
#include "ui/design/StatusBadgeContent.h"

#include "ui/design/DeliveryTaskLabels.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct BadgeRow {
    // Becomes the end of the test's name, so it must be unique within the table and hold only
    // letters, digits or underscores; GoogleTest rejects other names.
    const char *name;
    DeliveryTaskStatus status;
    // Replaces the status's text when set, while symbol and tint still follow the status: ignored
    // with 最终忽略 reads 最终忽略 but keeps eye.slash.fill.
    std::optional<const char *> title;
    const char *text;
    const char *symbol;
    AppPalette::Token tint;
};

const BadgeRow badgeRows[] = {
    {"pendingReview", DeliveryTaskStatus::pendingReview, std::nullopt, "异常待处理",
     "person.crop.circle.badge.exclamationmark", AppPalette::caution},
    {"readyToDownload", DeliveryTaskStatus::readyToDownload, std::nullopt, "可下载", "arrow.down.doc.fill",
     AppPalette::actionable},
    {"downloaded", DeliveryTaskStatus::downloaded, std::nullopt, "已下载待归档", "tray.and.arrow.down.fill",
     AppPalette::positive},
    {"completed", DeliveryTaskStatus::completed, std::nullopt, "已归档", "checkmark.circle.fill",
     AppPalette::positive},
    {"ignored", DeliveryTaskStatus::ignored, std::nullopt, "初步忽略", "eye.slash.fill", AppPalette::textSecondary},
    {"ignoredWithTitleKeepsSymbolAndTint", DeliveryTaskStatus::ignored, "最终忽略", "最终忽略", "eye.slash.fill",
     AppPalette::textSecondary},
    {"downloadedWithTitle", DeliveryTaskStatus::downloaded, "下载失败", "下载失败", "tray.and.arrow.down.fill",
     AppPalette::positive},
};

class StatusBadgeContentTest : public testing::TestWithParam<BadgeRow> {};

TEST_P(StatusBadgeContentTest, MatchesTable)
{
    const BadgeRow &row = GetParam();
    const std::optional<QString> title =
        row.title ? std::optional<QString>(QString::fromUtf8(*row.title)) : std::nullopt;
    const StatusBadgeContent content = statusBadgeContent(row.status, title);
    EXPECT_EQ(content.text, QString::fromUtf8(row.text));
    EXPECT_EQ(content.symbol, QString::fromUtf8(row.symbol));
    EXPECT_EQ(content.tint, row.tint);
}

INSTANTIATE_TEST_SUITE_P(Rows, StatusBadgeContentTest, testing::ValuesIn(badgeRows),
                         [](const testing::TestParamInfo<BadgeRow> &info) { return info.param.name; });

struct TaskBadgeRow {
    const char *name;
    DeliveryTaskStatus status;
    CourtDownloadState download;
    const char *text;
    const char *symbol;
    AppPalette::Token tint;
};

// The two failed rows of a ready task differ in the retryable flag: with true the badge still
// reads 可下载, with false it becomes 下载未完成 in the negative tint. The same final failure leaves a
// pendingReview task at 异常待处理, so that status outweighs the download.
const TaskBadgeRow taskBadgeRows[] = {
    {"readyIdle", DeliveryTaskStatus::readyToDownload, CourtDownloadState::idle(), "可下载", "arrow.down.doc.fill",
     AppPalette::actionable},
    {"readyFailedRetryableIsOfferedAgain", DeliveryTaskStatus::readyToDownload,
     CourtDownloadState::failed(QStringLiteral("超时"), true), "可下载", "arrow.down.doc.fill", AppPalette::actionable},
    {"readyFailedForGoodShowsTheFailure", DeliveryTaskStatus::readyToDownload,
     CourtDownloadState::failed(QStringLiteral("链接不受支持"), false), "下载未完成", "exclamationmark.triangle.fill",
     AppPalette::negative},
    {"pendingReviewFailedStaysInReview", DeliveryTaskStatus::pendingReview,
     CourtDownloadState::failed(QStringLiteral("链接不受支持"), false), "异常待处理",
     "person.crop.circle.badge.exclamationmark", AppPalette::caution},
};

class TaskBadgeContentTest : public testing::TestWithParam<TaskBadgeRow> {};

TEST_P(TaskBadgeContentTest, ListsNeverOfferADownloadThatFailedForGood)
{
    const TaskBadgeRow &row = GetParam();
    const DeliveryTask task {.status = row.status};
    const StatusBadgeContent content = taskBadgeContent(task, row.download);
    EXPECT_EQ(content.text, QString::fromUtf8(row.text));
    EXPECT_EQ(content.symbol, QString::fromUtf8(row.symbol));
    EXPECT_EQ(content.tint, row.tint);
    // The plain label is held to the same text as the badge, so the two cannot drift apart for one
    // task and download state.
    EXPECT_EQ(DeliveryTaskLabels::status(task, row.download), QString::fromUtf8(row.text));
}

INSTANTIATE_TEST_SUITE_P(Rows, TaskBadgeContentTest, testing::ValuesIn(taskBadgeRows),
                         [](const testing::TestParamInfo<TaskBadgeRow> &info) { return info.param.name; });

} // namespace
