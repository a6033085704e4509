/*
 * Holds the decisions and wording behind the detail's actions, without keeping any state.
 * `archiveStep()` routes the archive button with the same predicates that label it,
 * `folderPanelTexts()` words the panels a route may open, and the other functions supply the
 * reasons and outcome sentences that the actions pass on.
 */
#include "DetailActionRules.h"

namespace DetailActionRules {

FolderPanelTexts folderPanelTexts(FolderPanel panel, const QString &recordedPath)
{
    switch (panel) {
    case FolderPanel::caseRoot:
        return {QStringLiteral("选择案件根目录并授权"), QStringLiteral("选择并授权"),
                QStringLiteral("选择后在本机从目录名、PDF 文件名和文字层建立案号索引；少量无文字扫描件会对首页执行本机 "
                               "OCR。只有再次点击“归档到案件目录”时，才会写入已校验 PDF。")};
    case FolderPanel::perCaseDirectory:
        return {QStringLiteral("为本案选择案件目录"), QStringLiteral("选择并归档"),
                QStringLiteral("选择本案实际案件文件夹后，将立即归档已校验 PDF。此授权只用于本案，不依赖或改变全局案件根目录。")};
    case FolderPanel::rearchiveDirectory:
        return {QStringLiteral("重新选择本案归档目录"), QStringLiteral("选择此目录"),
                QStringLiteral("请选择与当前案号对应的正确案件文件夹。确认后，应用会把已校验 PDF "
                               "重新归档到新目录；不会改变全局案件根目录，也不会删除原目录文件。")};
    case FolderPanel::reauthorization:
        return {QStringLiteral("重新授权当前归档目录"), QStringLiteral("授权并查看"),
                QStringLiteral("请选择下列同一案件文件夹以恢复访问授权：\n") + recordedPath
                    + QStringLiteral("\n\n选择其他文件夹不会改变归档记录；如需更换目录，请使用“重新选择目录并归档”。")};
    }
    // Each enumerator returns above. A new `FolderPanel` value needs its own case, since reaching
    // this point is undefined behaviour.
    Q_UNREACHABLE();
}

// A task with missing documents goes to review even if its folder was refused as well. Reordering
// these tests without `archiveButtonTitle()` would make the button do something other than it
// says.
ArchiveStep archiveStep(const DetailActionBarRules::Input &input)
{
    using namespace DetailActionBarRules;
    if (requiresManualReview(input.task))
        return {.kind = ArchiveStep::Kind::moveToManualReview,
                .manualReviewReason = input.task.archiveFailureRetryable == false
                                          ? QStringLiteral("归档安全校验未通过，已停止自动重试")
                                          : QStringLiteral("已下载任务缺少完整的暂存文书路径或哈希")};
    if (perCaseDirectoryFailedTargetSafety(input.task))
        return {.kind = ArchiveStep::Kind::choosePerCaseDirectory};
    if (needsCaseRootSelection(input))
        return {.kind = ArchiveStep::Kind::chooseCaseRoot};
    return {.kind = ArchiveStep::Kind::archive};
}

QString moveToManualReviewReason() { return QStringLiteral("由用户主动转入人工处理"); }
QString finalIgnoreSuccess() { return QStringLiteral("已移入“最终忽略”；暂存文书和本地记录仍保留。"); }
QString manualFinalIgnoreSuccess() { return QStringLiteral("人工复核完成，已移入“最终忽略”。"); }
QString perCaseDirectoryChosenForMessagePDF() { return QStringLiteral("已选择本案目录；请核对短信正文后点击“制作归档 PDF”。"); }

// One source ID, or a task the store no longer holds, gives the ordinary sentence.
QString messagePDFAfterFolderSuccess(const std::optional<DeliveryTask> &task)
{
    if (task && task->sourceMessageIDs().size() >= 2)
        return QStringLiteral("完整长短信正文已制作 PDF 并归档。");
    return messagePDFSuccess();
}

QString messagePDFSuccess() { return QStringLiteral("完整短信正文已制作 PDF 并归档。"); }

// Completion is tested first, so a completed task reports success even if the download state reads
// failed. An unfinished task with a failure from this run yields that failure's detail; one still
// `working` yields nothing.
std::optional<QString> messagePDFOutcome(const std::optional<DeliveryTask> &taskAfter,
                                         const CourtDownloadState &downloadState, bool downloadStateChanged,
                                         const QString &successSentence)
{
    if (taskAfter && taskAfter->status == DeliveryTaskStatus::completed)
        return successSentence;
    if (downloadStateChanged && downloadState.kind == CourtDownloadState::Kind::failed)
        return downloadState.detail;
    return std::nullopt;
}

QString reauthorizationSuccess(const QString &folderName)
{
    return QStringLiteral("目录授权已恢复，并已在文件管理器中打开“") + folderName + QStringLiteral("”。");
}

} // namespace DetailActionRules
