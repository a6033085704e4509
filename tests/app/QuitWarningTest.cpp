/*
 * Runs quitWarning() against a table that pairs an input state with the question text expected for
 * it. An idle input must give no question. A deliveries run that is also downloading must give the
 * run's message, which fixes the order in which the activities are named.
 */
#include "app/QuitWarning.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct QuitWarningRow {
    const char *name;
    QuitWarningInput input;
    const char *message; // empty: no question
};

const QuitWarningRow quitWarningRows[] = {
    {.name = "idle", .input = {}, .message = ""},
    {.name = "processingRun", .input = {.isProcessingDeliveries = true}, .message = "正在处理送达事项，退出将中断本次处理。"},
    {.name = "syncing", .input = {.isSyncing = true}, .message = "正在处理送达事项，退出将中断本次处理。"},
    {.name = "runNamesItselfBeforeItsDownload",
     .input = {.isProcessingDeliveries = true, .isDownloading = true},
     .message = "正在处理送达事项，退出将中断本次处理。"},
    {.name = "download", .input = {.isDownloading = true}, .message = "正在下载法院文书，退出将中断下载。"},
    {.name = "archive", .input = {.isArchiving = true}, .message = "正在归档文书，退出将中断归档。"},
};

class QuitWarningTest : public testing::TestWithParam<QuitWarningRow> {};

TEST_P(QuitWarningTest, MatchesTable)
{
    const QuitWarningRow &row = GetParam();
    const std::optional<QuitWarning> warning = quitWarning(row.input);
    // An empty expected message means no value at all, and returning here keeps such rows away
    // from the dereferences below.
    if (QString::fromUtf8(row.message).isEmpty()) {
        EXPECT_EQ(warning, std::nullopt);
        return;
    }
    // Ends the test on an empty optional, which the next lines would otherwise dereference.
    ASSERT_TRUE(warning.has_value());
    EXPECT_EQ(warning->question, QStringLiteral("仍要退出泰萨伦吗？"));
    EXPECT_EQ(warning->message, QString::fromUtf8(row.message));
    EXPECT_EQ(warning->actionTitle, QStringLiteral("退出"));
}

INSTANTIATE_TEST_SUITE_P(Rows, QuitWarningTest, testing::ValuesIn(quitWarningRows),
                         [](const testing::TestParamInfo<QuitWarningRow> &info) { return info.param.name; });

} // namespace
