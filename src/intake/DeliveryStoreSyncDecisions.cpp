/*
 * Turns raw court messages into delivery tasks and decides what happens to each task next.
 * makeSyncBatch walks the records newest first, skips row IDs it has seen and hands each parsed
 * task to applyCaseMatchDecision, which matches it against the indexed cases and sets its status,
 * review reason, audit note and match fields together. reevaluateCaseMatch runs that decision
 * again for a task still waiting, and reevaluateAfterReindex does so for a whole list and counts
 * what changed. The functions work on their arguments alone, so the caller has to store the
 * results.
 */
#include "store/DeliveryStore.h"

#include "intake/CourtMessageParser.h"
#include "intake/TextDeliveryClassifier.h"
#include "matching/CaseMatchEvaluation.h"
#include "model/CaseMatchBasisLabel.h"

namespace {

const QString noLinkReason = QStringLiteral("短信原文中未识别到可用的法院送达链接");
const QString autoIgnoredNote =
    QStringLiteral("同步导入：确认短信原文无可用送达链接，已自动移入忽略目录；无文书下载，未归档。");

// The three task fields that a decision sets together. An empty reviewReason means nothing needs
// explaining, as for a unique match with something to fetch.
struct Decision {
    DeliveryTaskStatus status = DeliveryTaskStatus::pendingReview;
    std::optional<QString> reviewReason {};
    QString auditNote {};
};

// One row of a decision table: body notice (S and T), link (S only), nothing to fetch (not S).
Decision decide(bool hasSource, bool hasTitle, bool autoIgnore, Decision bodyNotice, Decision link,
                Decision withoutSource)
{
    // The source is tested before autoIgnore, so a task with something to fetch is not ignored,
    // whatever the flag says.
    if (hasSource)
        return hasTitle ? bodyNotice : link;
    // This replaces the table's own row, so even a uniquely matched task is ignored when it has
    // nothing to fetch; its match fields stay set, but the reason now speaks of the missing link.
    if (autoIgnore)
        return {DeliveryTaskStatus::ignored, noLinkReason, autoIgnoredNote};
    return withoutSource;
}

// The three fields describe one match and are reset together. A task decided earlier would
// otherwise keep its old folder beside a reason saying that no single case was found.
void clearMatch(DeliveryTask &task)
{
    task.matchedCasePath.reset();
    task.matchBasis.reset();
    task.matchedPartyNames.reset();
}

// The wording follows what the task could be matched by. With no party names and 3 candidates it
// speaks of 3 candidates with the same case number; with names, of 3 cases fitting the number or
// the parties.
QString ambiguityReason(const QStringList &partyNames, qsizetype candidateCount)
{
    const QString count = QString::number(candidateCount);
    return partyNames.isEmpty() ? QStringLiteral("案件目录中存在 ") + count + QStringLiteral(" 个相同案号候选")
                                : QStringLiteral("案号或当事人对应 ") + count + QStringLiteral(" 个案件候选");
}

// The audit note is left out on purpose: applyCaseMatchDecision rewrites it on every run, so
// comparing it would report a change where the decision itself stood.
bool decisionFieldsDiffer(const DeliveryTask &first, const DeliveryTask &second)
{
    return first.status != second.status || first.matchedCasePath != second.matchedCasePath
           || first.matchBasis != second.matchBasis || first.matchedPartyNames != second.matchedPartyNames
           || first.reviewReason != second.reviewReason;
}

} // namespace

// The leading :: reaches the free function of the same name. Without it the call would find this
// member, turn the value back into an optional and recurse without end.
QString DeliveryStore::matchBasisLabel(std::optional<CaseMatchBasis> basis)
{
    return basis ? ::matchBasisLabel(*basis) : QStringLiteral("案件唯一匹配");
}

// Each path sets status, reason and note, and either fills or clears the match fields, so nothing
// of an earlier decision survives. The case number, party names and document source are read from
// the task and must be filled in before the call. Whether there is something to fetch picks the
// status; the match result mainly picks the reason.
void DeliveryStore::applyCaseMatchDecision(DeliveryTask &task, const QList<CaseCandidate> &candidates,
                                           bool caseRootReady, bool autoIgnoreWithoutLink)
{
    const bool hasSource = task.hasDocumentSource();
    const bool hasTitle = task.hasMessageDocumentTitle();
    Decision decision;

    // Without a ready case root the candidates are not looked at, even if some were passed. A task
    // with a source is still ready to download, with a reason saying that the case folder is open.
    if (!caseRootReady) {
        clearMatch(task);
        decision = decide(
            hasSource, hasTitle, autoIgnoreWithoutLink,
            {DeliveryTaskStatus::readyToDownload,
             QStringLiteral("尚未选择或索引案件根目录；将先把完整短信正文生成 PDF，归档前仍需确定本案目录"),
             QStringLiteral("同步导入：识别到正文型法院送达；将生成完整短信 PDF，待核对后归档。")},
            {DeliveryTaskStatus::readyToDownload,
             QStringLiteral("尚未选择或索引案件根目录；文书将先安全暂存，归档前仍需确定本案目录"),
             QStringLiteral("同步导入：法院送达链接可用；将先安全下载，待核对后归档。")},
            {DeliveryTaskStatus::pendingReview,
             QStringLiteral("尚未选择或索引案件根目录，且短信原文中未识别到可用的法院送达链接（该通知无文书可下载）"),
             QStringLiteral("同步导入：短信原文无可用送达链接，无文书可下载；案件关联待核，未归档。")});
    } else {
        const QStringList partyNames = task.partyNames.value_or(QStringList());
        const CaseMatchEvaluation evaluation = CaseMatchEvaluation::evaluate(task.caseNumber, partyNames, candidates);
        switch (evaluation.result.kind) {
        case CaseMatchResult::Kind::unique: {
            task.matchedCasePath = evaluation.result.candidate.path;
            task.matchBasis = evaluation.basis;
            // An empty list is stored as no value, so decisionFieldsDiffer does not see a change
            // between "no names" and "an empty list of names".
            task.matchedPartyNames = evaluation.matchedPartyNames.isEmpty()
                                         ? std::nullopt
                                         : std::optional(evaluation.matchedPartyNames);
            const QString label = matchBasisLabel(evaluation.basis);
            // With a source, a unique match needs no review reason. Without one the task waits for
            // review although its case is known, because there is nothing to download.
            decision = decide(
                hasSource, hasTitle, autoIgnoreWithoutLink,
                {DeliveryTaskStatus::readyToDownload, std::nullopt,
                 QStringLiteral("同步导入：") + label + QStringLiteral("，等待生成完整短信 PDF。")},
                {DeliveryTaskStatus::readyToDownload, std::nullopt,
                 QStringLiteral("同步导入：") + label + QStringLiteral("，等待用户确认下载。")},
                {DeliveryTaskStatus::pendingReview,
                 QStringLiteral("短信原文中未识别到可用的法院送达链接（该通知无文书可下载）"),
                 QStringLiteral("同步导入：") + label
                     + QStringLiteral("，但短信原文无可用送达链接，无文书可下载；未归档。")});
            break;
        }
        case CaseMatchResult::Kind::none: {
            clearMatch(task);
            const QString reason = evaluation.result.reason;
            // A missing match does not hold back the download: the statuses are those of a unique
            // match, and only the reason and the notes differ.
            decision = decide(
                hasSource, hasTitle, autoIgnoreWithoutLink,
                {DeliveryTaskStatus::readyToDownload, reason,
                 QStringLiteral("同步导入：案件关联未唯一，但识别到正文型法院送达；将先生成完整短信 PDF，待核对后归档。")},
                {DeliveryTaskStatus::readyToDownload, reason,
                 QStringLiteral("同步导入：案件关联未唯一，但法院送达链接可用；将先安全下载，待核对后归档。")},
                {DeliveryTaskStatus::pendingReview, reason,
                 QStringLiteral("同步导入：短信原文无可用送达链接，无文书可下载；案件关联待核，未归档。")});
            break;
        }
        case CaseMatchResult::Kind::ambiguous: {
            // No candidate is picked when several fit. Their number goes into the reason, and the
            // task keeps no folder until a later decision finds one.
            clearMatch(task);
            const QString reason = ambiguityReason(partyNames, evaluation.result.candidates.size());
            decision = decide(
                hasSource, hasTitle, autoIgnoreWithoutLink,
                {DeliveryTaskStatus::readyToDownload, reason,
                 QStringLiteral("同步导入：案件关联不唯一，但识别到正文型法院送达；将先生成完整短信 PDF，待核对后归档。")},
                {DeliveryTaskStatus::readyToDownload, reason,
                 QStringLiteral("同步导入：案件关联不唯一，但法院送达链接可用；将先安全下载，待核对后归档。")},
                {DeliveryTaskStatus::pendingReview, reason,
                 QStringLiteral("同步导入：短信原文无可用送达链接，无文书可下载；案件关联不唯一，未归档。")});
            break;
        }
        }
    }
    task.status = decision.status;
    task.reviewReason = decision.reviewReason;
    task.auditNote = decision.auditNote;
}

// Gives the reason that a match alone would produce and leaves the task untouched. It looks at
// neither the link nor the case root; no value means exactly one case fits.
std::optional<QString> DeliveryStore::caseMatchReviewReason(const DeliveryTask &task,
                                                           const QList<CaseCandidate> &candidates)
{
    const QStringList partyNames = task.partyNames.value_or(QStringList());
    const CaseMatchEvaluation evaluation = CaseMatchEvaluation::evaluate(task.caseNumber, partyNames, candidates);
    switch (evaluation.result.kind) {
    case CaseMatchResult::Kind::unique:
        return std::nullopt;
    case CaseMatchResult::Kind::none:
        return evaluation.result.reason;
    case CaseMatchResult::Kind::ambiguous:
        return ambiguityReason(partyNames, evaluation.result.candidates.size());
    }
    // Each kind returns above. A kind added to the enum without a case here would reach this line,
    // which is undefined behaviour in a release build.
    Q_UNREACHABLE();
}

// Each record either counts as a duplicate or becomes one task, so fetchedCount equals
// importedCount plus duplicateCount: 10 records of which 3 are known give 7 tasks.
DeliverySyncBatch DeliveryStore::makeSyncBatch(const QList<RawMessageRecord> &records,
                                               const QList<CaseCandidate> &candidates, bool caseRootReady,
                                               const QSet<qint64> &knownMessageIDs, bool autoIgnoreWithoutLink)
{
    QList<RawMessageRecord> ordered = records;
    // Newest first sets the order of importedTasks and lets the latest record win when a row ID
    // occurs twice. The stable sort keeps records with equal times in the order they came.
    std::stable_sort(ordered.begin(), ordered.end(), [](const RawMessageRecord &first, const RawMessageRecord &second) {
        return first.receivedAt > second.receivedAt;
    });

    DeliverySyncBatch batch;
    batch.summary.scope = DeliveryProcessingScope::allDeliveries;
    batch.summary.fetchedCount = int(records.size());
    // Starts with the known IDs and grows in the loop, so it catches both messages imported
    // earlier and repeats within this batch.
    QSet<qint64> seen = knownMessageIDs;
    for (const RawMessageRecord &record : std::as_const(ordered)) {
        if (seen.contains(record.messageID)) {
            ++batch.summary.duplicateCount;
            continue;
        }
        seen.insert(record.messageID);

        DeliveryTask task{.id = QUuid::createUuid(),
                          .messageID = record.messageID,
                          .receivedAt = record.receivedAt,
                          .sender = QStringLiteral("12368")};
        const std::optional<ParsedCourtMessage> parsed = CourtMessageParser::parse(
            record.messageID, record.receivedAt, record.sender, record.text, record.attributedBody);
        // An unparsed message still becomes a task, so it is counted and shown for review. It
        // bypasses applyCaseMatchDecision, so autoIgnoreWithoutLink cannot move it to the ignored
        // ones.
        if (!parsed) {
            // Nothing reliable to act on: the task stops the automatic flow.
            task.status = DeliveryTaskStatus::pendingReview;
            task.reviewReason = QStringLiteral("12368 短信正文无法可靠解析");
            task.auditNote = QStringLiteral("同步导入：未保存短信正文；自动流程已停止。");
        } else {
            task.sender = parsed->sender;
            task.courtName = parsed->courtName;
            task.caseNumber = parsed->caseNumber;
            task.originalURL = parsed->originalURL;
            if (!parsed->partyNames.isEmpty())
                task.partyNames = parsed->partyNames;
            // Title and body are kept only for a message without a link whose text is recognised
            // as a delivery in itself. This has to come before applyCaseMatchDecision, which asks
            // the task for its source and title.
            if (!parsed->originalURL) {
                if (const std::optional<QString> title = TextDeliveryClassifier::documentTitle(parsed->body)) {
                    task.messageDocumentTitle = title;
                    task.messageBody = parsed->body;
                }
            }
            applyCaseMatchDecision(task, candidates, caseRootReady, autoIgnoreWithoutLink);
        }
        batch.importedTasks.append(task);
    }

    batch.summary.importedCount = int(batch.importedTasks.size());
    // Counting the finished tasks keeps the totals in step with their statuses: ready, review and
    // ignored add up to importedCount.
    for (const DeliveryTask &task : std::as_const(batch.importedTasks)) {
        switch (task.status) {
        case DeliveryTaskStatus::readyToDownload:
            ++batch.summary.readyCount;
            break;
        case DeliveryTaskStatus::pendingReview:
            ++batch.summary.reviewCount;
            break;
        case DeliveryTaskStatus::ignored:
            ++batch.summary.ignoredCount;
            break;
        // No task built above gets either of these statuses, so they have no counter.
        case DeliveryTaskStatus::downloaded:
        case DeliveryTaskStatus::completed:
            break;
        }
    }
    return batch;
}

// Works on its own copy and returns it. Ignored, downloaded, completed and locked tasks come back
// unchanged, so callers may pass any task.
DeliveryTask DeliveryStore::reevaluateCaseMatch(DeliveryTask task, const QList<CaseCandidate> &candidates,
                                                bool caseRootReady)
{
    if ((task.status != DeliveryTaskStatus::pendingReview && task.status != DeliveryTaskStatus::readyToDownload)
        || task.manualReviewLocked)
        return task;
    // A chosen folder that has left the index falls through to a fresh match, which replaces or
    // clears the choice.
    if (task.matchBasis == CaseMatchBasis::manualSelection && task.matchedCasePath) {
        const bool stillIndexed = std::any_of(candidates.cbegin(), candidates.cend(), [&](const CaseCandidate &candidate) {
            return candidate.path == *task.matchedCasePath;
        });
        if (stillIndexed) {
            // The user's choice stands while its folder is indexed.
            if (task.hasDocumentSource()) {
                task.status = DeliveryTaskStatus::readyToDownload;
                task.reviewReason.reset();
            } else {
                task.reviewReason = QStringLiteral("短信中未识别到可归档的法院送达内容");
            }
            return task;
        }
    }
    // Passing false keeps a task with nothing to fetch in review; judging it again does not move
    // it to the ignored ones.
    applyCaseMatchDecision(task, candidates, caseRootReady, false);
    return task;
}

// Each task goes into the outcome once and in its old place, judged again or not, so the result
// can stand in for the whole list.
DeliveryStore::ReindexOutcome DeliveryStore::reevaluateAfterReindex(const QList<DeliveryTask> &tasks,
                                                                    const QList<CaseCandidate> &candidates)
{
    ReindexOutcome outcome;
    outcome.tasks.reserve(tasks.size());
    for (const DeliveryTask &task : tasks) {
        // A folder the matching found follows the new index before the download, as one still missing
        // does; a folder the user chose stays.
        const bool foundFolder = task.matchBasis && *task.matchBasis != CaseMatchBasis::manualSelection
                                 && *task.matchBasis != CaseMatchBasis::manualArchiveDirectory;
        // A task ready to download with a folder the user chose is left out here, while one
        // without a folder is matched again. Pending tasks are all let in unless locked;
        // reevaluateCaseMatch then looks after a manual selection.
        const bool eligible = !task.manualReviewLocked
                              && (task.status == DeliveryTaskStatus::pendingReview
                                  || (task.status == DeliveryTaskStatus::readyToDownload
                                      && (!task.matchedCasePath || foundFolder)));
        if (!eligible) {
            outcome.tasks.append(task);
            continue;
        }
        DeliveryTask decided = reevaluateCaseMatch(task, candidates, true);
        // Only a changed decision gets the reindex note and is counted, for example a task that
        // had no folder and now has one.
        if (decisionFieldsDiffer(decided, task)) {
            decided.auditNote = decided.matchedCasePath
                                    ? QStringLiteral("案件目录重新索引后形成唯一匹配；尚未下载或归档。")
                                    : QStringLiteral("案件目录重新索引后仍未形成唯一匹配；法院链接仍可安全下载。");
            ++outcome.changedCount;
        }
        outcome.tasks.append(decided);
    }
    return outcome;
}
