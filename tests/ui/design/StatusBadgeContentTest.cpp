#include "ui/design/StatusBadgeContent.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct BadgeRow {
    const char *name;
    DeliveryTaskStatus status;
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

} // namespace
