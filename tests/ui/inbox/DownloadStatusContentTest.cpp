/*
 * Checks the texts, symbols, colours and spinner that the detail page shows for a task's download,
 * archive and merge states. Table rows pair an input with the expected result, and a parameterized
 * test passes the input to one function and compares what comes back, with no store or widget
 * involved. The status row is covered by the first table, the sentence about a merge by the
 * second, and the merge button's title, enablement and help by a plain test between them.
 */
#include "common/TestSupport.h"
#include "ui/inbox/DownloadStatusContent.h"

#include <gtest/gtest.h>

namespace {

using Status = DeliveryTaskStatus;

// The three counts differ, so a sentence that mixed them up would not match: the expected text has
// 3 archived, 1 duplicate and 2 conflicts in their own places.
const CaseArchiveSummary archived {.documentCount = 3, .duplicateCount = 1, .conflictCount = 2};

// One input and the row it must produce. The texts are UTF-8 literals and are converted when
// compared; name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits or underscores.
struct StatusRowCase {
    const char *name;
    DownloadStatusInput input;
    const char *symbol;
    AppPalette::Token tint;
    const char *title;
    const char *detail;
    bool spinner;
};

// Inputs set just the fields that matter and leave the others at their defaults. The same archive
// state reads differently by status: working means an audit back-fill on a completed task, but
// copying files on a downloaded one. Failed rows show the given reason unchanged as the detail.
// The spinner is expected exactly where the archive, rearchive, download or merge state is
// working, whichever group supplies the texts. So the last two rows keep the wording of a
// downloaded or an ignored task and still spin.
const StatusRowCase statusRows[] = {
    // Group A: ignored.
    {"ignoredWithDocuments", {.status = Status::ignored, .hasDocuments = true}, "eye.slash.fill",
     AppPalette::textSecondary, "初步忽略",
     "暂存文书、短信和任务记录仍保留在本机；该事项已通过其他方式归档或无需继续处理，本应用未再次归档。", false},
    {"finallyIgnoredWithDocuments", {.status = Status::ignored, .isFinallyIgnored = true, .hasDocuments = true},
     "eye.slash.fill", AppPalette::textSecondary, "最终忽略",
     "暂存文书、短信和任务记录仍保留在本机；该事项已通过其他方式归档或无需继续处理，本应用未再次归档。", false},
    {"finallyIgnoredEmpty", {.status = Status::ignored, .isFinallyIgnored = true}, "eye.slash.fill",
     AppPalette::textSecondary, "最终忽略", "该事项已由人工确认最终忽略；未删除短信或任务记录，未下载、未归档。", false},
    {"initiallyIgnoredEmpty", {.status = Status::ignored}, "eye.slash.fill", AppPalette::textSecondary, "初步忽略",
     "该事项仍在初步忽略中，等待人工查看完整短信正文。", false},
    // Group B: re-archive of a completed task.
    {"rearchiveWorking", {.status = Status::completed, .rearchive = CaseArchiveState::working()},
     "folder.badge.gearshape", AppPalette::brand, "正在重新归档到正确目录",
     "正在从本事项的恢复副本校验并复制；案件保持已归档，原目录文件不会删除。", true},
    {"rearchiveFailed", {.status = Status::completed, .rearchive = CaseArchiveState::failed(QStringLiteral("目录不可写"), true)},
     "exclamationmark.triangle.fill", AppPalette::negative, "重新归档未完成", "目录不可写", false},
    {"rearchiveSucceeded", {.status = Status::completed, .rearchive = CaseArchiveState::succeeded(archived)},
     "folder.fill.badge.checkmark", AppPalette::positive, "文书已纠正归档",
     "已重新归档 3 份；原目录文件仍保留，请核对后自行处理。", false},
    // Group C: completed, by the audit back-fill.
    {"auditWorking", {.status = Status::completed, .archive = CaseArchiveState::working()},
     "folder.fill.badge.checkmark", AppPalette::positive, "正在补写归档审计",
     "只补写已持久化的审计事件；不会再次复制归档文件。", true},
    {"auditFailed", {.status = Status::completed, .archive = CaseArchiveState::failed(QStringLiteral("审计写入失败"), true)},
     "folder.fill.badge.checkmark", AppPalette::positive, "文书已归档，审计未完成", "审计写入失败", false},
    {"completedSucceeded", {.status = Status::completed, .archive = CaseArchiveState::succeeded(archived)},
     "folder.fill.badge.checkmark", AppPalette::positive, "文书已归档到案件目录", "已归档 3 份；重复 1 份，冲突保留 2 份。",
     false},
    {"completedIdle", {.status = Status::completed}, "folder.fill.badge.checkmark", AppPalette::positive,
     "文书已归档到案件目录", "PDF 已写入唯一匹配案件目录；未推断或改变案件审理、执行状态。", false},
    // Group D: by the archive state.
    {"archiveWorking", {.status = Status::downloaded, .archive = CaseArchiveState::working()},
     "folder.badge.gearshape", AppPalette::brand, "正在归档到案件目录",
     "正在重新校验来源、哈希和唯一案件目录；同名文件不会被覆盖。", true},
    {"archiveFailed", {.status = Status::downloaded, .archive = CaseArchiveState::failed(QStringLiteral("目标不安全"), false)},
     "exclamationmark.triangle.fill", AppPalette::negative, "归档未完成", "目标不安全", false},
    {"archiveSucceeded", {.status = Status::downloaded, .archive = CaseArchiveState::succeeded(archived)},
     "folder.fill.badge.checkmark", AppPalette::positive, "文书已归档到案件目录", "已归档 3 份；重复 1 份，冲突保留 2 份。",
     false},
    // Group D: by the download state.
    {"downloadWorkingBodyOnly", {.status = Status::readyToDownload, .hasMessageDocumentTitle = true,
                                 .download = CourtDownloadState::working()},
     "network", AppPalette::informational, "正在获取法院文书",
     "正在将完整短信正文排版为可回读 PDF，并写入应用安全暂存区。", true},
    {"downloadWorkingLink", {.status = Status::readyToDownload, .hasOriginalURL = true,
                             .download = CourtDownloadState::working()},
     "network", AppPalette::informational, "正在获取法院文书",
     "正在使用非持久网页会话等待法院接口；最长60秒，并会重复扫描页面。", true},
    {"downloadFailed", {.status = Status::readyToDownload, .download = CourtDownloadState::failed(QStringLiteral("超时"), true)},
     "exclamationmark.triangle.fill", AppPalette::negative, "下载未完成", "超时", false},
    {"downloadSucceeded", {.status = Status::downloaded,
                           .download = CourtDownloadState::succeeded({.documentCount = 4, .duplicateCount = 1})},
     "checkmark.shield.fill", AppPalette::positive, "文书已安全暂存", "已处理 4 份，重复 1 份；尚未写入案件目录。", false},
    {"idleDownloaded", {.status = Status::downloaded}, "checkmark.shield.fill", AppPalette::positive, "文书已安全暂存",
     "文件已通过 PDF、哈希和权限校验；尚未写入案件目录。", false},
    {"idleBodyOnlyMatched", {.status = Status::readyToDownload, .hasMessageDocumentTitle = true, .hasMatchedCasePath = true},
     "arrow.down.doc", AppPalette::informational, "隔离下载尚未运行",
     "已识别正文型法院送达；可把完整短信内容生成 PDF 并归档到唯一匹配案件目录。", false},
    {"idleBodyOnlyUnmatched", {.status = Status::readyToDownload, .hasMessageDocumentTitle = true},
     "arrow.down.doc", AppPalette::informational, "隔离下载尚未运行",
     "已识别正文型法院送达；将先把完整短信内容生成 PDF，核对后再选择本案目录归档。", false},
    {"idleLinkUnmatched", {.status = Status::readyToDownload, .hasOriginalURL = true}, "arrow.down.doc",
     AppPalette::informational, "隔离下载尚未运行", "法院下载链接已就绪；文书将先安全暂存，核对后再选择本案目录归档。",
     false},
    {"idleLinkMatched", {.status = Status::readyToDownload, .hasOriginalURL = true, .hasMatchedCasePath = true},
     "arrow.down.doc", AppPalette::informational, "隔离下载尚未运行",
     "法院下载链接已就绪，可直接下载到应用暂存区，无需重复确认。", false},
    {"idleWithoutLinkClaimsNoLink", {.status = Status::pendingReview, .hasMatchedCasePath = true}, "arrow.down.doc",
     AppPalette::informational, "隔离下载尚未运行", "尚未识别到法院下载链接；请核对完整短信正文后再处理。", false},
    {"mergeWorkingOnlySpins", {.status = Status::downloaded, .merge = StagedPDFMergeState::working()},
     "checkmark.shield.fill", AppPalette::positive, "文书已安全暂存",
     "文件已通过 PDF、哈希和权限校验；尚未写入案件目录。", true},
    {"ignoredWhileDownloadingSpins", {.status = Status::ignored, .download = CourtDownloadState::working()},
     "eye.slash.fill", AppPalette::textSecondary, "初步忽略", "该事项仍在初步忽略中，等待人工查看完整短信正文。", true},
};

class DownloadStatusRowTest : public testing::TestWithParam<StatusRowCase> {};

TEST_P(DownloadStatusRowTest, FirstGroupThatAppliesDecides)
{
    const StatusRowCase &row = GetParam();
    // The input is the sole argument, so a new condition for the row has to become a field of it
    // before this table can cover it.
    const DownloadStatusRow result = downloadStatusRow(row.input);
    EXPECT_EQ(result.symbol, QString::fromUtf8(row.symbol));
    EXPECT_EQ(result.tint, row.tint);
    EXPECT_EQ(result.title, QString::fromUtf8(row.title));
    EXPECT_EQ(result.detail, QString::fromUtf8(row.detail));
    EXPECT_EQ(result.showsSpinner, row.spinner);
}

// Without this generator the cases would be numbered; with it a failure names its row, and a
// single row can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Rows, DownloadStatusRowTest, testing::ValuesIn(statusRows),
                         [](const testing::TestParamInfo<StatusRowCase> &info) { return info.param.name; });

TEST(MergeControls, TitleEnablementAndHelp)
{
    // One document is too few, so the button is disabled and its help gives the reason. The outer
    // parentheses are needed because the preprocessor would otherwise split the macro's arguments
    // at the commas inside the braces.
    EXPECT_EQ(mergeControls(StagedPDFMergeState::idle(), false, 1),
              (MergeControls {QStringLiteral("合并已下载文件"), false, QStringLiteral("至少需要 2 份已下载 PDF 才能合并")}));
    EXPECT_EQ(mergeControls(StagedPDFMergeState::working(), false, 2).mergeTitle, QStringLiteral("正在合并"));
    // With two documents and the flag set, the help turns from what is missing to what a merge
    // does and what it leaves unchanged.
    EXPECT_EQ(mergeControls(StagedPDFMergeState::idle(), true, 2).mergeHelp,
              QStringLiteral("按当前事项的下载清单顺序生成暂存合并副本；原 PDF 和归档清单均不改变"));
}

struct MergeLineRow {
    const char *name;
    StagedPDFMergeState state;
    Status status;
    const char *expected; // empty: no line
};

// The file name contains %2 on purpose. QString::arg treats such text as a place marker, so
// filling in the name and then the page count with chained calls would put 5 into the name. The
// expected sentence keeps the name as it is and drops the folder; its 2 comes from the number of
// source names.
const StagedPDFMergeResult merged {.outputPath = QStringLiteral("/tmp/staging/合并副本%2.pdf"),
                                   .sourceDocumentNames = {QStringLiteral("a.pdf"), QStringLiteral("b.pdf")},
                                   .pageCount = 5};
// Copies merged and changes one flag, so the different wording of the two success rows can come
// from that flag alone.
StagedPDFMergeResult reused()
{
    StagedPDFMergeResult result = merged;
    result.reusedExistingOutput = true;
    return result;
}

// The rows copy merged while the table is being initialized, so merged must stay defined above it.
// The status decides whether a success is shown: the sentence is there for a downloaded task and
// gone for a completed one, whereas a failure stays visible after archiving.
const MergeLineRow mergeLineRows[] = {
    {"idleShowsNothing", StagedPDFMergeState::idle(), Status::downloaded, ""},
    {"working", StagedPDFMergeState::working(), Status::downloaded, "正在按下载清单顺序合并当前事项的 PDF…"},
    {"failedStaysAfterArchive", StagedPDFMergeState::failed(QStringLiteral("合并失败")), Status::completed, "合并失败"},
    {"succeededNamesFileVerbatim", StagedPDFMergeState::succeeded(merged), Status::downloaded,
     "已将 2 份 PDF 合并为暂存副本“合并副本%2.pdf”；共 5 页，原文件均保留。"},
    {"reusedCopy", StagedPDFMergeState::succeeded(reused()), Status::downloaded,
     "已存在相同的暂存合并副本“合并副本%2.pdf”；共 5 页，原文件均保留。"},
    {"succeededHiddenAfterArchive", StagedPDFMergeState::succeeded(merged), Status::completed, ""},
};

class MergeOutcomeLineTest : public testing::TestWithParam<MergeLineRow> {};

TEST_P(MergeOutcomeLineTest, MatchesTable)
{
    const MergeLineRow &row = GetParam();
    const std::optional<MergeOutcomeLine> line = mergeOutcomeLine(row.state, row.status);
    // A missing line becomes a null QString, which Qt treats as equal to an empty one, so a row
    // with an empty text expects no line.
    EXPECT_EQ(line ? line->text : QString(), QString::fromUtf8(row.expected));
}

INSTANTIATE_TEST_SUITE_P(Rows, MergeOutcomeLineTest, testing::ValuesIn(mergeLineRows),
                         [](const testing::TestParamInfo<MergeLineRow> &info) { return info.param.name; });

} // namespace
