/*
 * Turns plain facts about review tasks into what the queue screen shows and does: the filtered and
 * sorted list, row texts, button states, result messages and the next step. The functions hold no
 * changing state and touch no widget; callers pass in everything that counts. The list path trims
 * the search, filters through matchesSearch and then sorts positions, and tasks are copied only by
 * the wrapper that returns them whole. primaryLabel and nextStep judge the same facts separately,
 * one for the button's words and one for its effect, so a change to one usually needs the other.
 */
#include "ReviewQueueRules.h"

#include "model/CaseMatchBasisLabel.h"
#include "platform/core/TextRules.h"
#include "ui/design/DeliveryTaskLabels.h"

#include <QLocale>

#include <algorithm>
#include <numeric>

namespace ReviewQueueRules {

bool matchesSearch(const DeliveryTask &task, const QString &query)
{
    if (query.isEmpty())
        return true;
    // Folded once outside the lambda, so every field tested below reuses the same folded query.
    const QString folded = TextRules::widthFolded(query);
    const auto contains = [&folded](const QString &text) { return TextRules::searchContains(text, folded); };
    if (contains(task.caseNumber.value_or(QString())))
        return true;
    if (task.partyNames && std::any_of(task.partyNames->cbegin(), task.partyNames->cend(), contains))
        return true;
    // The message number is compared as decimal text, so digits typed into the search can find a
    // task by it.
    return contains(task.courtName.value_or(QString())) || contains(task.reviewReason.value_or(QString()))
           || contains(QString::number(task.messageID));
}

QList<DeliveryTask> visibleTasks(const QList<DeliveryTask> &pendingReviewTasks, const QString &searchText,
                                 ReviewSortOrder order)
{
    // Every task given here counts as waiting, so all positions are offered: three tasks give 0,
    // 1, 2.
    QList<qsizetype> all(pendingReviewTasks.size());
    std::iota(all.begin(), all.end(), 0);
    QList<DeliveryTask> visible;
    // The positions refer to pendingReviewTasks itself, so only tasks that pass the filter are
    // copied.
    for (const qsizetype index : visibleTaskIndexes(pendingReviewTasks, all, searchText, order))
        visible.append(pendingReviewTasks[index]);
    return visible;
}

QList<qsizetype> visibleTaskIndexes(const QList<DeliveryTask> &tasks, const QList<qsizetype> &waitingIndexes,
                                    const QString &searchText, ReviewSortOrder order)
{
    // matchesSearch relies on this trim: a search of spaces alone becomes empty and matches
    // everything.
    const QString query = searchText.trimmed();
    // Receipt times compared as numbers: a date comparison for every pair would cost more than the rest
    // of a refresh.
    QList<std::pair<qint64, qsizetype>> keyed;
    keyed.reserve(waitingIndexes.size());
    // Each entry must be a valid position in `tasks`; the result holds these same positions, not
    // places within waitingIndexes.
    for (const qsizetype index : waitingIndexes) {
        if (matchesSearch(tasks[index], query))
            keyed.append({tasks[index].receivedAt.toMSecsSinceEpoch(), index});
    }
    // Both directions compare strictly, so equal times keep their waiting order and "newest" is
    // not simply "oldest" reversed. Times 5, 9, 5 at positions 0, 1, 2 give 1, 0, 2 for newest and
    // 0, 2, 1 for oldest.
    std::stable_sort(keyed.begin(), keyed.end(), [order](const auto &left, const auto &right) {
        return order == ReviewSortOrder::newest ? left.first > right.first : left.first < right.first;
    });
    QList<qsizetype> visible;
    visible.reserve(keyed.size());
    for (const auto &[received, index] : std::as_const(keyed))
        visible.append(index);
    return visible;
}

QString pageEyebrow() { return QStringLiteral("人工判断边界"); }
QString pageTitle() { return QStringLiteral("异常处理"); }
QString pageSubtitle() { return QStringLiteral("只保留无法形成正文文书、字段缺失或案件关联冲突的事项"); }
QString searchPlaceholder() { return QStringLiteral("搜索案号、法院或原因"); }
QString toolbarTitle() { return QStringLiteral("可直接处理异常事项"); }
QString toolbarIntro() { return QStringLiteral("短信含链接时会先安全下载；正文型无链接送达会生成 PDF，其余事项可补充短信、当事人或案件候选。"); }

ToolbarState toolbarState(const ToolbarInput &input)
{
    // A running archive batch is left out of `idle`: it switches off only its own button, while
    // rescanning and choosing a root stay available.
    const bool idle = !input.isReindexing && !input.isRowWorking;
    return {
        .rescanEnabled = idle && input.caseDirectoryAccessEnabled,
        .rescanShowsProgress = input.isReindexing,
        .chooseRootEnabled = idle,
        // A batch already running refuses a second one, so two summaries never count the same tasks.
        .archiveAllEnabled = idle && !input.isArchivingAll && input.archivableCount > 0,
        .archiveAllTitle = QStringLiteral("一键归档（") + QString::number(input.archivableCount) + QStringLiteral("）"),
    };
}

namespace {

const QString scanningMessage = QStringLiteral("案件目录正在扫描。");

} // namespace

QString rescanMessage(const ServiceConnectionState &after, qsizetype countBefore, qsizetype countAfter)
{
    switch (after.kind) {
    case ServiceConnectionState::Kind::permissionRequired:
    case ServiceConnectionState::Kind::failed:
        return after.detail;
    case ServiceConnectionState::Kind::notChecked:
    case ServiceConnectionState::Kind::checking:
        return scanningMessage;
    case ServiceConnectionState::Kind::available: {
        // A net difference: 5 before and 3 after reports 2 resolved. If as many tasks arrived as
        // were resolved, or more, the result is zero or negative and the plain detail text is used
        // instead.
        const qsizetype resolved = countBefore - countAfter;
        if (resolved > 0)
            return QStringLiteral("目录扫描完成，已解除 ") + QString::number(resolved)
                   + QStringLiteral(" 条异常；可继续处理其余事项。");
        return after.detail + QStringLiteral("；现有异常仍需逐条处理。");
    }
    }
    // Each case above returns; a new Kind must get its own case, because reaching this point is
    // undefined behaviour.
    Q_UNREACHABLE();
}

QString chooseRootMessage(const ServiceConnectionState &after)
{
    switch (after.kind) {
    case ServiceConnectionState::Kind::permissionRequired:
    case ServiceConnectionState::Kind::failed:
        return after.detail;
    case ServiceConnectionState::Kind::available:
        return after.detail + QStringLiteral("；请继续处理列表中的异常事项。");
    case ServiceConnectionState::Kind::notChecked:
    case ServiceConnectionState::Kind::checking:
        return scanningMessage;
    }
    Q_UNREACHABLE();
}

QString archiveAllMessage(const ArchiveBatchSummary &summary)
{
    // Nothing attempted gets its own sentence, apart from a batch that tried tasks and archived
    // none, which reports 0 with the remaining count.
    if (summary.attemptedCount == 0)
        return QStringLiteral("当前没有可直接归档的事项。");
    return QStringLiteral("已归档 ") + QString::number(summary.archivedCount) + QStringLiteral(" 项；仍待处理 ")
           + QString::number(summary.remainingCount) + QStringLiteral(" 项。");
}

SheetResultRouting supplementResultRouting(const std::optional<DeliveryTask> &task, bool canDownload)
{
    if (!task)
        return {.message = QStringLiteral("短信已经补充，请刷新列表查看。")};
    // A task that is still not ready keeps the user on the queue, with its own review reason as
    // the message when it has one.
    if (task->status != DeliveryTaskStatus::readyToDownload)
        return {.message = task->reviewReason.value_or(QStringLiteral("短信已补充，但仍未形成唯一案件关联。"))};
    // Opening the inbox depends on the status alone; the download also needs the store's consent
    // in canDownload.
    return {.message = QStringLiteral("短信已补充并形成唯一匹配，正在进入安全下载。"),
            .opensInbox = true,
            .startsDownload = canDownload};
}

SheetResultRouting partyMatchResultRouting(const DeliveryTask &task, bool canDownload)
{
    if (task.status != DeliveryTaskStatus::readyToDownload)
        return {.message = task.reviewReason.value_or(QStringLiteral("当事人已补充，但仍未形成唯一案件关联。"))};
    return {.message = matchTitle(task.matchBasis) + QStringLiteral("，正在进入安全下载。"),
            .opensInbox = true,
            .startsDownload = canDownload};
}

QString matchTitle(std::optional<CaseMatchBasis> basis)
{
    return basis ? matchBasisLabel(*basis) : QStringLiteral("案件已匹配");
}

RowTexts rowTexts(const DeliveryTask &task, const QTimeZone &zone)
{
    return rowTexts(task, receivedAtText(task.receivedAt, zone));
}

RowTexts rowTexts(const DeliveryTask &task, QString receivedAtText)
{
    RowTexts texts {
        .caseNumber = task.caseNumber.value_or(QStringLiteral("短信中未识别到案号")),
        .courtName = DeliveryTaskLabels::courtName(task),
        .reason = task.reviewReason.value_or(QStringLiteral("没有形成唯一、可靠的案件关联")),
        .receivedAt = std::move(receivedAtText),
    };
    // `parties` stays unset for both a missing and an empty list, so a reader has one test for "no
    // parties" and never gets the bare prefix.
    if (task.partyNames && !task.partyNames->isEmpty())
        texts.parties = QStringLiteral("当事人：") + task.partyNames->join(QStringLiteral("、"));
    return texts;
}

QString receivedAtText(const QDateTime &receivedAt, const QTimeZone &zone)
{
    // The locale is fixed, so the day-period word is Chinese whatever the system language. 15:05
    // on 3 March 2025 in `zone` reads "2025年3月3日 下午3:05".
    static const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    return chinese.toString(receivedAt.toTimeZone(zone), QStringLiteral("yyyy年M月d日 ah:mm"));
}

PrimaryLabel primaryLabel(const PrimaryInput &input)
{
    // The symbol depends on the lock and the document source only; the titles below split the last
    // group further.
    const QString symbol = input.manualReviewLocked  ? QStringLiteral("play.fill")
                           : input.hasDocumentSource ? QStringLiteral("person.text.rectangle")
                                                     : QStringLiteral("doc.on.clipboard");
    // Literals, not conversions: every row of the table asks for its label at each refresh.
    const auto labelled = [&symbol](QString title) { return PrimaryLabel {std::move(title), symbol}; };
    // The first match wins, so the order is the rule: a locked task reads "继续处理" even when it has
    // no document source or several candidates.
    if (input.manualReviewLocked)
        return labelled(QStringLiteral("继续处理"));
    if (!input.hasDocumentSource)
        return labelled(QStringLiteral("补充短信"));
    if (input.canDownload && input.hasMessageDocumentTitle)
        return labelled(QStringLiteral("生成短信 PDF"));
    if (input.canDownload)
        return labelled(QStringLiteral("下载文书"));
    // A single candidate leaves nothing to choose, so 0 and 1 both go on to the question of party
    // names.
    if (input.candidateCount > 1)
        return labelled(QStringLiteral("选择案件"));
    if (!input.hasPartyNames)
        return labelled(QStringLiteral("补充当事人"));
    return labelled(QStringLiteral("重新匹配"));
}

NextStep nextStep(bool manualReviewLocked, bool hasDocumentSource, bool canDownload)
{
    // A locked task without a source skips the sheet, because it must be resumed first. The view
    // asks again with the lock off after resuming, and the sheet can then come up.
    if (!manualReviewLocked && !hasDocumentSource)
        return NextStep::openSupplementSheet;
    if (canDownload)
        return NextStep::download;
    return NextStep::rematch;
}

QString downloadStartMessage(bool hasMessageDocumentTitle)
{
    return hasMessageDocumentTitle
               ? QStringLiteral("已识别正文型送达，正在把完整短信内容生成 PDF；归档前仍需核对案件目录。")
               : QStringLiteral("法院下载链接已就绪，正在安全暂存文书；归档前仍需核对案件目录。");
}

QString readyAfterRematchMessage() { return QStringLiteral("已形成唯一匹配，正在进入安全下载。"); }
QString finalIgnoreSuccessMessage() { return QStringLiteral("已移入“最终忽略”目录；短信和本地任务记录仍保留。"); }

bool rowButtonsEnabled(bool isRowWorking, bool isReindexing, bool isDownloadActive)
{
    // The view's row handlers test these same conditions again, since a click reaches them queued
    // and the state may have moved on meanwhile.
    return !isRowWorking && !isReindexing && !isDownloadActive;
}

QString finalIgnoreTitle() { return QStringLiteral("人工忽略"); }
QString showFullMessageTitle() { return QStringLiteral("查看完整短信"); }

} // namespace ReviewQueueRules
