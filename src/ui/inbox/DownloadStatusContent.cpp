/*
 * Turns a snapshot of one task into the text, symbols and colours of the download section, without
 * touching widgets or the store. The task status picks a branch first: ignored, completed, or
 * still pending. Within a branch the live operation states come before facts such as a known link
 * or a matched folder, so the first matching case decides the wording. Merge controls and the
 * merge outcome are worked out separately, because a merge does not change the main row's text.
 */
#include "ui/inbox/DownloadStatusContent.h"

#include <QFileInfo>

namespace {

using Kind = CaseArchiveState::Kind;

const QString folderChecked = QStringLiteral("folder.fill.badge.checkmark");
const QString folderWorking = QStringLiteral("folder.badge.gearshape");
const QString warningTriangle = QStringLiteral("exclamationmark.triangle.fill");

QString archivedSummary(const CaseArchiveSummary &summary)
{
    // Each arg call fills the lowest remaining marker, so the order of the calls matters: counts
    // of 3, 1 and 0 read as 3 archived, 1 duplicate and 0 conflicts kept.
    return QStringLiteral("已归档 %1 份；重复 %2 份，冲突保留 %3 份。")
        .arg(summary.documentCount)
        .arg(summary.duplicateCount)
        .arg(summary.conflictCount);
}

DownloadStatusRow ignoredRow(const DownloadStatusInput &input)
{
    // The title depends only on the ignore stage. The detail looks at documents first, so a task
    // with stored documents gets the same explanation in both stages.
    const QString title = input.isFinallyIgnored ? QStringLiteral("最终忽略") : QStringLiteral("初步忽略");
    QString detail;
    if (input.hasDocuments)
        detail = QStringLiteral("暂存文书、短信和任务记录仍保留在本机；该事项已通过其他方式归档或无需继续处理，"
                                "本应用未再次归档。");
    else if (input.isFinallyIgnored)
        detail = QStringLiteral("该事项已由人工确认最终忽略；未删除短信或任务记录，未下载、未归档。");
    else
        detail = QStringLiteral("该事项仍在初步忽略中，等待人工查看完整短信正文。");
    return {QStringLiteral("eye.slash.fill"), AppPalette::textSecondary, title, detail};
}

// Must not be called with an idle state: that case leaves the switch and reaches Q_UNREACHABLE,
// which is undefined behaviour. downloadStatusRow checks for idle before choosing this row.
DownloadStatusRow rearchiveRow(const CaseArchiveState &rearchive)
{
    switch (rearchive.kind) {
    case Kind::working:
        return {folderWorking, AppPalette::brand, QStringLiteral("正在重新归档到正确目录"),
                QStringLiteral("正在从本事项的恢复副本校验并复制；案件保持已归档，原目录文件不会删除。")};
    case Kind::failed:
        return {warningTriangle, AppPalette::negative, QStringLiteral("重新归档未完成"), rearchive.detail};
    case Kind::succeeded:
        return {folderChecked, AppPalette::positive, QStringLiteral("文书已纠正归档"),
                QStringLiteral("已重新归档 %1 份；原目录文件仍保留，请核对后自行处理。")
                    .arg(rearchive.summary.documentCount)};
    case Kind::idle:
        break;
    }
    Q_UNREACHABLE();
}

DownloadStatusRow completedRow(const CaseArchiveState &archive)
{
    // Starts from the archived look, and the cases replace only title or detail. Symbol and tint
    // therefore stay positive even when the audit failed, since the documents themselves are
    // archived.
    DownloadStatusRow row {folderChecked, AppPalette::positive, QStringLiteral("文书已归档到案件目录"), {}};
    switch (archive.kind) {
    case Kind::working:
        row.title = QStringLiteral("正在补写归档审计");
        row.detail = QStringLiteral("只补写已持久化的审计事件；不会再次复制归档文件。");
        break;
    case Kind::failed:
        row.title = QStringLiteral("文书已归档，审计未完成");
        row.detail = archive.detail;
        break;
    case Kind::succeeded:
        row.detail = archivedSummary(archive.summary);
        break;
    case Kind::idle:
        row.detail = QStringLiteral("PDF 已写入唯一匹配案件目录；未推断或改变案件审理、执行状态。");
        break;
    }
    return row;
}

// Describes a task whose archiving is idle. A download that is working, failed or succeeded
// decides the row at once; only an idle one falls through to the checks below the switch, which
// run from the most settled fact to the least.
DownloadStatusRow downloadRow(const DownloadStatusInput &input)
{
    const QString network = QStringLiteral("network");
    const QString pending = QStringLiteral("arrow.down.doc");
    const QString notRun = QStringLiteral("隔离下载尚未运行");
    switch (input.download.kind) {
    case CourtDownloadState::Kind::working:
        return {network, AppPalette::informational, QStringLiteral("正在获取法院文书"),
                input.hasMessageDocumentTitle
                    ? QStringLiteral("正在将完整短信正文排版为可回读 PDF，并写入应用安全暂存区。")
                    : QStringLiteral("正在使用非持久网页会话等待法院接口；最长60秒，并会重复扫描页面。")};
    case CourtDownloadState::Kind::failed:
        return {warningTriangle, AppPalette::negative, QStringLiteral("下载未完成"), input.download.detail};
    case CourtDownloadState::Kind::succeeded:
        return {QStringLiteral("checkmark.shield.fill"), AppPalette::positive, QStringLiteral("文书已安全暂存"),
                QStringLiteral("已处理 %1 份，重复 %2 份；尚未写入案件目录。")
                    .arg(input.download.summary.documentCount)
                    .arg(input.download.summary.duplicateCount)};
    case CourtDownloadState::Kind::idle:
        break;
    }
    // Covers a task already marked downloaded while its download state is idle. There is no
    // summary to quote then, so the text gives no counts.
    if (input.status == DeliveryTaskStatus::downloaded)
        return {QStringLiteral("checkmark.shield.fill"), AppPalette::positive, QStringLiteral("文书已安全暂存"),
                QStringLiteral("文件已通过 PDF、哈希和权限校验；尚未写入案件目录。")};
    // Has to precede the link check: a task whose message text becomes the PDF may have no link,
    // and would otherwise be told that no download link was found.
    if (input.hasMessageDocumentTitle)
        return {pending, AppPalette::informational, notRun,
                input.hasMatchedCasePath
                    ? QStringLiteral("已识别正文型法院送达；可把完整短信内容生成 PDF 并归档到唯一匹配案件目录。")
                    : QStringLiteral("已识别正文型法院送达；将先把完整短信内容生成 PDF，核对后再选择本案目录归档。")};
    if (!input.hasOriginalURL)
        // Without a link there is nothing ready to download: say so rather than promise a link.
        return {pending, AppPalette::informational, notRun,
                QStringLiteral("尚未识别到法院下载链接；请核对完整短信正文后再处理。")};
    // The link exists from here on; the matched folder only decides whether the text announces a
    // later folder choice.
    if (!input.hasMatchedCasePath)
        return {pending, AppPalette::informational, notRun,
                QStringLiteral("法院下载链接已就绪；文书将先安全暂存，核对后再选择本案目录归档。")};
    return {pending, AppPalette::informational, notRun,
            QStringLiteral("法院下载链接已就绪，可直接下载到应用暂存区，无需重复确认。")};
}

// Archiving outranks downloading. With a succeeded download and a failed archive, the row shows
// the archive failure; the download is described only while the archive state is idle.
DownloadStatusRow pendingRow(const DownloadStatusInput &input)
{
    switch (input.archive.kind) {
    case Kind::working:
        return {folderWorking, AppPalette::brand, QStringLiteral("正在归档到案件目录"),
                QStringLiteral("正在重新校验来源、哈希和唯一案件目录；同名文件不会被覆盖。")};
    case Kind::failed:
        return {warningTriangle, AppPalette::negative, QStringLiteral("归档未完成"), input.archive.detail};
    case Kind::succeeded:
        return {folderChecked, AppPalette::positive, QStringLiteral("文书已归档到案件目录"),
                archivedSummary(input.archive.summary)};
    case Kind::idle:
        return downloadRow(input);
    }
    Q_UNREACHABLE();
}

} // namespace

DownloadStatusRow downloadStatusRow(const DownloadStatusInput &input)
{
    DownloadStatusRow row;
    // The order matters: an ignored task never shows archive progress, and a completed one shows
    // its re-archiving, once that has left idle, in place of the first archive's result.
    if (input.status == DeliveryTaskStatus::ignored)
        row = ignoredRow(input);
    else if (input.status == DeliveryTaskStatus::completed && input.rearchive.kind != Kind::idle)
        row = rearchiveRow(input.rearchive);
    else if (input.status == DeliveryTaskStatus::completed)
        row = completedRow(input.archive);
    else
        row = pendingRow(input);
    // Set after the row is chosen, because the branches return rows with the flag off. It looks at
    // all four operations, not just the one described: a completed task with a running merge keeps
    // its archived text but still shows the spinner.
    row.showsSpinner = input.download.kind == CourtDownloadState::Kind::working
                       || input.merge.kind == StagedPDFMergeState::Kind::working || input.archive.kind == Kind::working
                       || input.rearchive.kind == Kind::working;
    return row;
}

// canMerge alone enables the button; the document count only selects the help text. One document
// gives the hint that two are needed, two or more give the explanation of the merge order.
MergeControls mergeControls(const StagedPDFMergeState &merge, bool canMerge, qsizetype documentCount)
{
    return {merge.kind == StagedPDFMergeState::Kind::working ? QStringLiteral("正在合并")
                                                             : QStringLiteral("合并已下载文件"),
            canMerge,
            documentCount < 2
                ? QStringLiteral("至少需要 2 份已下载 PDF 才能合并")
                : QStringLiteral("按当前事项的下载清单顺序生成暂存合并副本；原 PDF 和归档清单均不改变")};
}

std::optional<MergeOutcomeLine> mergeOutcomeLine(const StagedPDFMergeState &merge, DeliveryTaskStatus status)
{
    switch (merge.kind) {
    case StagedPDFMergeState::Kind::idle:
        return std::nullopt;
    case StagedPDFMergeState::Kind::working:
        return MergeOutcomeLine {QStringLiteral("arrow.triangle.2.circlepath"), AppPalette::textSecondary,
                                 QStringLiteral("正在按下载清单顺序合并当前事项的 PDF…")};
    case StagedPDFMergeState::Kind::failed:
        return MergeOutcomeLine {QStringLiteral("exclamationmark.triangle.fill"), AppPalette::negative, merge.detail};
    case StagedPDFMergeState::Kind::succeeded:
        break;
    }
    // Only success depends on the task status; working and failed lines have already returned
    // above and appear whatever the status is.
    if (status != DeliveryTaskStatus::downloaded)
        return std::nullopt;
    const StagedPDFMergeResult &result = merge.result;
    // Keeps just the last path component, so "/a/b/merged.pdf" is shown as "merged.pdf".
    const QString fileName = QFileInfo(result.outputPath).fileName();
    // The file name is data: joined, never used as a format string.
    const QString pages = QStringLiteral("”；共 ") + QString::number(result.pageCount)
                          + QStringLiteral(" 页，原文件均保留。");
    // A reused output leaves out the number of sources and says the copy already exists. Otherwise
    // three source names and 12 pages give a line with "3 份 PDF" and "共 12 页".
    const QString text = result.reusedExistingOutput
                             ? QStringLiteral("已存在相同的暂存合并副本“") + fileName + pages
                             : QStringLiteral("已将 ") + QString::number(result.sourceDocumentNames.size())
                                   + QStringLiteral(" 份 PDF 合并为暂存副本“") + fileName + pages;
    return MergeOutcomeLine {QStringLiteral("checkmark.circle.fill"), AppPalette::positive, text};
}

QString stagingFolderOpenFailedMessage()
{
    return QStringLiteral("无法打开暂存文件夹，请在文件管理器中访问文书路径。");
}
