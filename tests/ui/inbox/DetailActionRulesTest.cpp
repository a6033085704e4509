/*
 * Checks the texts and outcomes that surround the detail actions: the wording of each folder
 * panel, the sentence shown after making a PDF from a message, and the success messages. Two
 * tables drive the parameterised tests, and two plain tests cover sentences that vary with the
 * task or the folder name.
 */
#include "common/TestSupport.h"
#include "ui/inbox/DetailActionRules.h"

#include <gtest/gtest.h>

namespace {

using namespace DetailActionRules;

struct PanelRow {
    const char *name;
    FolderPanel panel;
    const char *title;
    const char *prompt;
    const char *message;
};

const PanelRow panelRows[] = {
    {"caseRoot", FolderPanel::caseRoot, "选择案件根目录并授权", "选择并授权",
     "选择后在本机从目录名、PDF 文件名和文字层建立案号索引；少量无文字扫描件会对首页执行本机 "
     "OCR。只有再次点击“归档到案件目录”时，才会写入已校验 PDF。"},
    {"perCaseDirectory", FolderPanel::perCaseDirectory, "为本案选择案件目录", "选择并归档",
     "选择本案实际案件文件夹后，将立即归档已校验 PDF。此授权只用于本案，不依赖或改变全局案件根目录。"},
    {"rearchiveDirectory", FolderPanel::rearchiveDirectory, "重新选择本案归档目录", "选择此目录",
     "请选择与当前案号对应的正确案件文件夹。确认后，应用会把已校验 PDF "
     "重新归档到新目录；不会改变全局案件根目录，也不会删除原目录文件。"},
    {"reauthorization", FolderPanel::reauthorization, "重新授权当前归档目录", "授权并查看",
     "请选择下列同一案件文件夹以恢复访问授权：\n/cases/(2024)沪0101民初1号 张三\n\n"
     "选择其他文件夹不会改变归档记录；如需更换目录，请使用“重新选择目录并归档”。"},
};

class FolderPanelTextsTest : public testing::TestWithParam<PanelRow> {};

// Every panel receives the same path, but only the reauthorization text is expected to contain it,
// so the other panels must ignore it.
TEST_P(FolderPanelTextsTest, MatchesTable)
{
    const PanelRow &row = GetParam();
    const FolderPanelTexts texts = folderPanelTexts(row.panel, QStringLiteral("/cases/(2024)沪0101民初1号 张三"));
    EXPECT_EQ(texts.title, QString::fromUtf8(row.title));
    EXPECT_EQ(texts.prompt, QString::fromUtf8(row.prompt));
    EXPECT_EQ(texts.message, QString::fromUtf8(row.message));
}

INSTANTIATE_TEST_SUITE_P(Rows, FolderPanelTextsTest, testing::ValuesIn(panelRows),
                         [](const testing::TestParamInfo<PanelRow> &info) { return info.param.name; });

// Handed to messagePDFOutcome as the success text, which must come back unchanged when the task is
// completed.
const QString success = QStringLiteral("完整短信正文已制作 PDF 并归档。");

struct PdfOutcomeRow {
    const char *name;
    // An empty value stands for a task that no longer exists after the run; a refusal must still
    // be reported then.
    std::optional<DeliveryTask> taskAfter;
    CourtDownloadState state;
    // Tells whether the state changed during this run. Without it, a failure left from an earlier
    // run would pass for the new result.
    bool changed;
    std::optional<QString> expected;
};

// A completed task wins even over a failed state. Otherwise a failure is reported only if it
// changed in this run: the same "旧失败" yields nothing when changed is false. A download that
// succeeded without the task being completed also yields nothing.
const PdfOutcomeRow pdfOutcomeRows[] = {
    {"completedWins", DeliveryTask {.status = DeliveryTaskStatus::completed},
     CourtDownloadState::failed(QStringLiteral("旧失败"), true), false, success},
    {"thisRunsRefusal", DeliveryTask {.status = DeliveryTaskStatus::ignored},
     CourtDownloadState::failed(QStringLiteral("完整短信正文尚未读取，未制作 PDF、未归档。"), true), true,
     QStringLiteral("完整短信正文尚未读取，未制作 PDF、未归档。")},
    {"olderFailureIsNotThisResult", DeliveryTask {.status = DeliveryTaskStatus::ignored},
     CourtDownloadState::failed(QStringLiteral("旧失败"), true), false, std::nullopt},
    {"taskGoneWithRefusal", std::nullopt,
     CourtDownloadState::failed(QStringLiteral("尚未形成已授权的唯一案件目录，未制作 PDF、未归档。"), true), true,
     QStringLiteral("尚未形成已授权的唯一案件目录，未制作 PDF、未归档。")},
    {"downloadedButArchiveFailedLeavesMessage", DeliveryTask {.status = DeliveryTaskStatus::downloaded},
     CourtDownloadState::succeeded({}), true, std::nullopt},
};

class MessagePDFOutcomeTest : public testing::TestWithParam<PdfOutcomeRow> {};

TEST_P(MessagePDFOutcomeTest, MatchesTable)
{
    const PdfOutcomeRow &row = GetParam();
    EXPECT_EQ(messagePDFOutcome(row.taskAfter, row.state, row.changed, success), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, MessagePDFOutcomeTest, testing::ValuesIn(pdfOutcomeRows),
                         [](const testing::TestParamInfo<PdfOutcomeRow> &info) { return info.param.name; });

// Only the task with two joined parts, 10 and 11, gets the long-message wording. A single message
// and a missing task share the ordinary sentence.
TEST(DetailActionRulesTest, LongMessageSentenceOnlyForAJoinedMessage)
{
    const DeliveryTask single {.messageID = 10};
    const DeliveryTask joined {.messageID = 10, .multipartMessageIDs = QList<qint64> {10, 11}};
    EXPECT_EQ(messagePDFAfterFolderSuccess(single), QStringLiteral("完整短信正文已制作 PDF 并归档。"));
    EXPECT_EQ(messagePDFAfterFolderSuccess(std::nullopt), QStringLiteral("完整短信正文已制作 PDF 并归档。"));
    EXPECT_EQ(messagePDFAfterFolderSuccess(joined), QStringLiteral("完整长短信正文已制作 PDF 并归档。"));
}

TEST(DetailActionRulesTest, ReauthorizationNamesTheFolder)
{
    EXPECT_EQ(reauthorizationSuccess(QStringLiteral("张三案")),
              QStringLiteral("目录授权已恢复，并已在文件管理器中打开“张三案”。"));
}

} // namespace
