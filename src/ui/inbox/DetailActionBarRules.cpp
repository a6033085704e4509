/*
 * Turns one snapshot of task and store state into the row of buttons and labels for a delivery.
 * `content()` is the entry: `group()` files the task under one of five groups, and that group's
 * builder assembles the items. The main button of a downloaded task takes its title, icon, help
 * and enabled state from four functions that share predicates, so a changed condition or order in
 * one has to be carried through the others. Everything here depends on its arguments alone;
 * nothing is kept between calls.
 */
#include "DetailActionBarRules.h"

#include <algorithm>

namespace DetailActionBarRules {

// One running operation blocks every button that tests this, even if it belongs to another task:
// the archive and download flags say whether the store has an active task at all, not whether it
// is this one.
bool isStoreBusy(const Input &input)
{
    return input.isArchiveActive || input.isDownloadActive || input.isProcessing || input.isSyncing
           || input.isCaseDirectoryChecking;
}

// True when the files on hand or the last failure rule out archiving without a person. One
// incomplete document is enough: of three documents, a single one without `sha256` sends the whole
// task to review.
bool requiresManualReview(const DeliveryTask &task)
{
    if (task.archiveFailureCategory == CaseArchiveFailureCategory::sourceSafety)
        return true;
    // A target-safety failure is excepted even when it is not retryable, because another folder
    // can cure it. `perCaseDirectoryFailedTargetSafety()` and `needsCaseRootSelection()` pick that
    // case up, provided the document checks below pass.
    if (task.archiveFailureRetryable == false && task.archiveFailureCategory != CaseArchiveFailureCategory::targetSafety)
        return true;
    if (task.documents.isEmpty())
        return true;
    return std::any_of(task.documents.cbegin(), task.documents.cend(), [](const DeliveryDocument &document) {
        return !document.sha256 || !document.localPath;
    });
}

// Here the folder picked for this one case was refused, so the way forward is to pick that folder
// again rather than the global case root.
bool perCaseDirectoryFailedTargetSafety(const DeliveryTask &task)
{
    return task.matchBasis == CaseMatchBasis::manualArchiveDirectory
           && task.archiveFailureCategory == CaseArchiveFailureCategory::targetSafety;
}

// Decides whether archiving must first go through the case-root panel. A folder chosen by hand for
// the case does not depend on the root, so that test comes first. With access enabled and a unique
// folder, only a target-safety failure asks for a new root; if either is lacking, the answer is
// true whatever the failure was.
bool needsCaseRootSelection(const Input &input)
{
    if (input.task.matchBasis == CaseMatchBasis::manualArchiveDirectory)
        return false;
    if (input.caseDirectoryAccessEnabled && input.hasAuthorizedUniqueArchiveDirectory)
        return input.task.archiveFailureCategory == CaseArchiveFailureCategory::targetSafety;
    return true;
}

// The ignored tests precede the status tests, so an ignored task whose status is `downloaded`
// still gets an ignored row. `notDownloaded` is the catch-all: a `pendingReview` task that is not
// ignored lands there too.
Group group(const DeliveryTask &task)
{
    if (task.isPreliminarilyIgnored())
        return Group::preliminarilyIgnored;
    if (task.isFinallyIgnored())
        return Group::finallyIgnored;
    if (task.status == DeliveryTaskStatus::completed)
        return Group::archived;
    if (task.status == DeliveryTaskStatus::downloaded)
        return Group::downloaded;
    return Group::notDownloaded;
}

// The outcome of the last action outranks the hint, so a task without a folder shows the hint
// again once that outcome is cleared.
std::optional<QString> messageLine(const Input &input)
{
    if (input.archiveActionMessage)
        return input.archiveActionMessage;
    if (input.task.isPreliminarilyIgnored() && !input.hasAuthorizedUniqueArchiveDirectory)
        return QStringLiteral("当前事项尚无已授权的唯一归档目录；点击“制作归档 PDF”将先让您选择本案实际目录。");
    return std::nullopt;
}

namespace {

bool isManualArchiveDirectory(const Input &input)
{
    return input.task.matchBasis == CaseMatchBasis::manualArchiveDirectory;
}

bool isWorking(const CaseArchiveState &state)
{
    return state.kind == CaseArchiveState::Kind::working;
}

bool failedRetryably(const CaseArchiveState &state)
{
    return state.kind == CaseArchiveState::Kind::failed && state.retryable;
}

Item button(Action action, QString title, QString symbol, int fontSize, int minWidth, int minHeight, bool enabled,
            QString help, bool prominent = false)
{
    return {.kind = Item::Kind::button,
            .action = action,
            .title = std::move(title),
            .symbol = std::move(symbol),
            .prominent = prominent,
            .fontSize = fontSize,
            .minWidth = minWidth,
            .minHeight = minHeight,
            .enabled = enabled,
            .help = std::move(help)};
}

Item label(QString title, QString symbol, Tone tone)
{
    return {.kind = Item::Kind::label, .title = std::move(title), .symbol = std::move(symbol), .tone = tone};
}

// The folder button drops out once a unique folder is authorised, which leaves two items instead
// of three.
QList<Item> preliminarilyIgnoredItems(const Input &input)
{
    const bool busy = isStoreBusy(input);
    QList<Item> items {button(Action::manualFinalIgnore, QStringLiteral("人工忽略"), QStringLiteral("eye.slash"), 13, 0,
                              36, !busy, QStringLiteral("人工确认该短信无需生成文书后，移入“最终忽略”"))};
    if (!input.hasAuthorizedUniqueArchiveDirectory)
        items.append(button(Action::choosePerCaseDirectory, QStringLiteral("为本案选择目录"),
                            QStringLiteral("folder.badge.person.crop"), 13, 0, 36, !busy,
                            QStringLiteral("明确选择本案实际案件文件夹，作为本次 PDF 归档的独立授权边界")));
    // Making the message PDF is followed through the download state, so `working` there changes
    // the title of the PDF button.
    const bool downloading = input.downloadState.kind == CourtDownloadState::Kind::working;
    // An eligible message keeps this button usable without an authorised folder, since the press
    // then opens the folder panel first; the help text tells which of the two will happen. It
    // waits while the message body loads because the PDF is made from that text.
    items.append(button(Action::makeArchivePDF,
                        downloading ? QStringLiteral("正在制作并归档") : QStringLiteral("制作归档 PDF"),
                        QStringLiteral("doc.badge.arrow.up"), 14, 170, 36,
                        input.isMessagePDFEligible && input.messageBodyState != MessageBodyLoadState::Kind::loading,
                        input.hasAuthorizedUniqueArchiveDirectory
                            ? QStringLiteral("将当前完整短信正文生成 PDF，并归档到已授权的唯一案件目录")
                            : QStringLiteral("点击后先选择本案实际案件目录，再继续制作并归档 PDF"),
                        true));
    return items;
}

QList<Item> archivedItems(const Input &input)
{
    const DeliveryTask &task = input.task;
    // An incomplete audit without stored events leaves nothing to write, so it falls through to
    // the normal archived row. With two pending events, say, the retry button stands alone and
    // re-archiving is not offered meanwhile.
    if (task.archiveAuditComplete == false && task.pendingArchiveAuditEvents && !task.pendingArchiveAuditEvents->isEmpty())
        return {button(Action::retryArchiveAudit,
                       isWorking(input.archiveState) ? QStringLiteral("正在补写审计") : QStringLiteral("补写审计记录"),
                       QStringLiteral("list.bullet.clipboard"), 14, 175, 34, input.canRetryArchiveAudit,
                       QStringLiteral("仅补写持久化的审计事件；不会再次归档或复制 PDF"), true)};
    return {label(QStringLiteral("保持已归档"), QStringLiteral("folder.fill.badge.checkmark"), Tone::positive),
            button(Action::chooseRearchiveDirectory,
                   isWorking(input.rearchiveState) ? QStringLiteral("正在重新归档") : QStringLiteral("重新选择目录并归档"),
                   QStringLiteral("folder.badge.gearshape"), 14, 205, 36, input.canRearchive,
                   QStringLiteral("从本事项受校验的恢复副本归档到新目录；案件状态不变，原目录文件不会删除"))};
}

// Gives two to four items. A task with no unique folder and two candidates gets ignore,
// candidates, folder and archive; with a unique folder the candidates button goes.
QList<Item> downloadedItems(const Input &input)
{
    const bool busy = isStoreBusy(input);
    QList<Item> items {button(Action::finalIgnore, QStringLiteral("忽略"), QStringLiteral("eye.slash"), 13, 0, 36, !busy,
                              QStringLiteral("用于已通过其他方式归档或无需继续处理的事项；暂存文书和本地记录不会删除"))};
    // A count of 1 asks to confirm the suggestion, 2 or more to choose; at 0 there is nothing to
    // pick from.
    if (!input.hasAuthorizedUniqueArchiveDirectory && input.caseCandidateCount > 0)
        items.append(button(Action::showCaseCandidates,
                            input.caseCandidateCount == 1 ? QStringLiteral("确认建议目录") : QStringLiteral("选择候选案件"),
                            QStringLiteral("folder.badge.questionmark"), 13, 170, 36, !busy,
                            QStringLiteral("核对候选目录并保存本地关联；不会修改案件文件夹名称或内容")));
    // After such a failure the archive button itself leads to choosing the case's folder again, so
    // a second button for the same step is left out.
    if (!perCaseDirectoryFailedTargetSafety(input.task))
        items.append(button(Action::choosePerCaseDirectory,
                            isManualArchiveDirectory(input) ? QStringLiteral("重新选择本案目录")
                                                            : QStringLiteral("为本案选择目录"),
                            QStringLiteral("folder.badge.person.crop"), 13, 170, 36, !busy,
                            QStringLiteral("直接授权并使用本案目录归档，不依赖或改变全局案件根目录")));
    items.append(button(Action::archive, archiveButtonTitle(input), archiveButtonIcon(input), 14, 190, 36,
                        archiveButtonEnabled(input), archiveButtonHelp(input), true));
    return items;
}

// A task already in `pendingReview` cannot be moved there again; its button stays in the row,
// disabled.
QList<Item> notDownloadedItems(const Input &input)
{
    // Only this task's own running download blocks moving it; the store's busy rule does not apply.
    const bool canMove = input.task.status != DeliveryTaskStatus::pendingReview
                         && input.downloadState.kind != CourtDownloadState::Kind::working;
    return {button(Action::moveToManualReview, QStringLiteral("转入人工处理"), QString(), 13, 136, 32, canMove, QString()),
            button(Action::download, downloadButtonTitle(input), QStringLiteral("arrow.down.doc"), 13, 150, 32,
                   input.canDownload,
                   input.task.hasMessageDocumentTitle() ? QStringLiteral("单击后把完整短信正文生成 PDF 到应用安全暂存区")
                                                        : QStringLiteral("单击后仅下载到应用自有安全暂存区"),
                   true)};
}

} // namespace

// The message is worked out apart from the group and can accompany any row. `finallyIgnored`
// yields just a label, so that state offers no action.
Content content(const Input &input)
{
    Content result {.message = messageLine(input), .group = group(input.task)};
    switch (result.group) {
    case Group::preliminarilyIgnored:
        result.items = preliminarilyIgnoredItems(input);
        break;
    case Group::finallyIgnored:
        result.items = {label(QStringLiteral("最终忽略"), QStringLiteral("checkmark.shield"), Tone::secondary)};
        break;
    case Group::archived:
        result.items = archivedItems(input);
        break;
    case Group::downloaded:
        result.items = downloadedItems(input);
        break;
    case Group::notDownloaded:
        result.items = notDownloadedItems(input);
        break;
    }
    return result;
}

// The first matching condition names the button, and it has to name what `archiveStep()` does on a
// press, so both test review, the refused per-case folder, the case root and archiving in that
// order.
QString archiveButtonTitle(const Input &input)
{
    if (requiresManualReview(input.task))
        return QStringLiteral("转入人工处理");
    if (input.isCaseDirectoryChecking)
        return QStringLiteral("案件目录索引中");
    if (perCaseDirectoryFailedTargetSafety(input.task))
        return QStringLiteral("重新选择本案目录");
    // Each path in this block returns, so the access and uniqueness tests below do not touch a
    // folder chosen for this case: with case-root access off, an idle task still reads "归档到本案目录".
    if (isManualArchiveDirectory(input)) {
        if (isWorking(input.archiveState))
            return QStringLiteral("正在归档");
        if (failedRetryably(input.archiveState))
            return QStringLiteral("重新归档");
        return QStringLiteral("归档到本案目录");
    }
    if (!input.caseDirectoryAccessEnabled)
        return QStringLiteral("授权案件目录");
    // Together with the access test above, this mirrors `needsCaseRootSelection()` for tasks
    // without a hand-picked folder.
    if (!input.hasAuthorizedUniqueArchiveDirectory
        || input.task.archiveFailureCategory == CaseArchiveFailureCategory::targetSafety)
        return QStringLiteral("重选案件根目录");
    if (isWorking(input.archiveState))
        return QStringLiteral("正在归档");
    if (failedRetryably(input.archiveState))
        return QStringLiteral("重新归档");
    return QStringLiteral("归档到案件目录");
}

// Coarser than the title: indexing, running and failed archiving have no symbol of their own.
QString archiveButtonIcon(const Input &input)
{
    if (requiresManualReview(input.task))
        return QStringLiteral("person.crop.circle.badge.exclamationmark");
    if (perCaseDirectoryFailedTargetSafety(input.task))
        return QStringLiteral("folder.badge.questionmark");
    if (input.caseDirectoryAccessEnabled)
        return QStringLiteral("folder.badge.plus");
    return QStringLiteral("folder.badge.questionmark");
}

// Keeps the order of `archiveButtonTitle()`, so the explanation fits the words on the button.
QString archiveButtonHelp(const Input &input)
{
    // A stopped retry outranks missing file data: a task with both gets the first text.
    // `archiveStep()` picks its recorded reason by the same test.
    if (requiresManualReview(input.task))
        return input.task.archiveFailureRetryable == false
                   ? QStringLiteral("自动重试已停止；转入异常处理以人工核对暂存文件")
                   : QStringLiteral("暂存文书信息不完整；转入异常处理进行人工核对");
    // The promise in this text holds because `isStoreBusy()` counts the check as busy and
    // `archiveButtonEnabled()` tests that first.
    if (input.isCaseDirectoryChecking)
        return QStringLiteral("正在重新建立案件目录索引；完成前归档按钮保持禁用");
    if (perCaseDirectoryFailedTargetSafety(input.task))
        return QStringLiteral("所选本案目录未通过路径安全校验；重新选择本案目录后将立即归档");
    if (isManualArchiveDirectory(input))
        return QStringLiteral("使用您为本案单独选择的目录归档；不依赖或改变全局案件根目录");
    if (!input.caseDirectoryAccessEnabled)
        return QStringLiteral("选择并授权案件根目录后再归档");
    if (input.task.archiveFailureCategory == CaseArchiveFailureCategory::targetSafety)
        return QStringLiteral("原目标未通过路径安全校验；重选案件根目录并重新扫描后再归档");
    if (input.hasAuthorizedUniqueArchiveDirectory)
        return QStringLiteral("复制到唯一匹配案件目录根层；不覆盖同名不同内容文件");
    return QStringLiteral("当前目录没有形成唯一匹配；可为本案单独选择目录，或重选案件根目录后重试");
}

// Busy wins over the rest, so even the steps that merely open a panel have to wait.
bool archiveButtonEnabled(const Input &input)
{
    if (isStoreBusy(input))
        return false;
    // These lead to manual review or a folder panel rather than to archiving.
    if (requiresManualReview(input.task) || perCaseDirectoryFailedTargetSafety(input.task)
        || needsCaseRootSelection(input))
        return true;
    return input.canArchive;
}

// One download state serves both kinds of task, those rendered from the message and those fetched
// as a file. A failure that is not retryable falls back to the initial title, for instance
// "立即安全下载".
QString downloadButtonTitle(const Input &input)
{
    const bool rendersMessage = input.task.hasMessageDocumentTitle();
    if (input.downloadState.kind == CourtDownloadState::Kind::working)
        return rendersMessage ? QStringLiteral("正在生成 PDF") : QStringLiteral("正在安全下载");
    if (input.downloadState.kind == CourtDownloadState::Kind::failed && input.downloadState.retryable)
        return rendersMessage ? QStringLiteral("重新生成 PDF") : QStringLiteral("重新安全下载");
    return rendersMessage ? QStringLiteral("生成短信 PDF") : QStringLiteral("立即安全下载");
}

} // namespace DetailActionBarRules
