/*
 * Lets a user settle by hand which case folder a task belongs to, either by typing party names or
 * by picking a folder from the indexed candidates. Both paths check the task first, describe the
 * edit as a TaskChange and pass it to saveReviewedTask, which saves before it publishes; the audit
 * entry comes last. Typed names go through matching again, while a picked folder is written into
 * the task directly. A pick also produces a CaseDirectoryBinding, which is stored before the task
 * and, once the task is saved, merged into m_caseCandidates.
 */
#include "store/DeliveryStore.h"

#include "matching/PartyNameExtraction.h"
#include "model/CaseDirectoryBindingPersisting.h"
#include "model/CaseNumberExtraction.h"
#include "model/ReviewTaskActionError.h"
#include "platform/core/TextRules.h"

#include <QDir>

namespace {

using Case = ReviewTaskActionError::Case;

const QString selectionPrefix = QStringLiteral("用户从候选列表选择案件目录并保存本地关联；");

// Evidence of one number from one source counts once, whatever its parentheses and blanks.
QString evidenceKey(const CaseNumberEvidence &evidence)
{
    // Half-width and full-width spellings meet here: "(2024)" and "（2024）" give the same key. The
    // source and its name are part of the key, so one number found in two documents stays as two
    // entries. A missing source name and an empty one count as equal.
    QString number = evidence.caseNumber;
    number.replace(QLatin1Char('('), QStringLiteral("（")).replace(QLatin1Char(')'), QStringLiteral("）"));
    return TextRules::trimmed(TextRules::withoutWhitespace(number)) + QLatin1Char('|') + rawValue(evidence.source)
           + QLatin1Char('|') + evidence.sourceName.value_or(QString());
}

} // namespace

// Returns a copy of the candidate enriched with what the user confirmed; the argument itself stays
// unchanged. Applying the same binding again adds no evidence, because its userConfirmed entries
// produce keys that are already present.
CaseCandidate DeliveryStore::applyingConfirmation(const CaseCandidate &candidate, const CaseDirectoryBinding &binding)
{
    QList<CaseNumberEvidence> evidence = candidate.caseNumberEvidence;
    for (const QString &caseNumber : binding.caseNumbers)
        evidence.append({.caseNumber = caseNumber, .source = CaseNumberEvidenceSource::userConfirmed});
    QList<CaseNumberEvidence> unique;
    QSet<QString> keys;
    // The first entry for a key wins, and the candidate's own evidence comes before the confirmed
    // numbers. A number already known from documentText still gains a userConfirmed entry, since
    // the source differs.
    for (const CaseNumberEvidence &entry : std::as_const(evidence)) {
        const QString key = evidenceKey(entry);
        if (keys.contains(key))
            continue;
        keys.insert(key);
        unique.append(entry);
    }
    // The result is built field by field, so a field added to CaseCandidate must be listed here
    // too or it falls back to its default after a confirmation.
    return CaseCandidate{
        .id = candidate.id,
        .folderName = candidate.folderName,
        .path = candidate.path,
        .caseNumbers = CaseNumberExtraction::normalizedCaseNumbers(candidate.caseNumbers + binding.caseNumbers),
        .caseNumberEvidence = unique,
        .partyNames = PartyNameExtraction::uniquePartyNames(candidate.partyNames + binding.partyNames),
        .isUserConfirmed = true,
    };
}

// Paths are compared exactly as the index holds them, not in the cleaned form that the binding
// stores.
CaseCandidate DeliveryStore::confirmedCandidate(const CaseCandidate &candidate, const CaseCandidate &chosen,
                                                const CaseDirectoryBinding &binding)
{
    return candidate.path == chosen.path ? applyingConfirmation(candidate, binding) : candidate;
}

// The typed names replace the task's earlier party names instead of adding to them. Then the match
// is evaluated anew, so the task may end up ready or may stay open with a reason.
QCoro::Task<DeliveryTask> DeliveryStore::supplementPartyNames(QString text, QUuid taskID)
{
    const QStringList names = PartyNameExtraction::normalizedPartyNames({text});
    if (names.isEmpty())
        throw ReviewTaskActionError(Case::invalidPartyNames);
    requireReviewableTask(taskID);
    // The dereference relies on requireReviewableTask having thrown for an unknown task, with no
    // suspension between the two calls.
    const DeliveryTask found = *task(taskID);

    // Copied before the first suspension, because saveReviewedTask applies the change more than
    // once and each application must judge against the same index and setting.
    const QList<CaseCandidate> candidates = m_caseCandidates;
    const bool caseRootReady = m_settings.caseDirectoryAccessEnabled;
    const TaskChange supplement = [names, candidates, caseRootReady](DeliveryTask &task) {
        task.partyNames = names;
        rematchSupplementedTask(task, candidates, caseRootReady,
                                QStringLiteral("人工补充当事人后形成唯一案件匹配；尚未下载或归档。"),
                                QStringLiteral("已补充当事人；仍需处理："));
    };
    QCoro::Task<std::optional<DeliveryTask>> saving = saveReviewedTask(found, supplement);
    const std::optional<DeliveryTask> supplemented = co_await whileAlive(std::move(saving));
    if (!supplemented)
        throw ReviewTaskActionError(Case::persistenceFailed);
    co_await whileAlive(appendAudit(caseMatchAuditEvent(*supplemented)));
    co_return *supplemented;
}

// Unlike supplementPartyNames, this also accepts a downloaded task, whose document then only needs
// a folder. Checks run before anything is written, and a task locked for manual review is refused.
QCoro::Task<DeliveryTask> DeliveryStore::selectCaseCandidate(CaseCandidate candidate, QUuid taskID)
{
    if (isBusyWithTasks())
        throw ReviewTaskActionError(Case::busy);
    const std::optional<DeliveryTask> found = task(taskID);
    if (!found
        || (found->status != DeliveryTaskStatus::pendingReview && found->status != DeliveryTaskStatus::readyToDownload
            && found->status != DeliveryTaskStatus::downloaded))
        throw ReviewTaskActionError(Case::taskNotAvailable);
    if (found->manualReviewLocked)
        throw ReviewTaskActionError(Case::manualReviewLocked);
    // The path alone identifies the candidate. A folder that has left the index since the list was
    // shown is reported as candidateNotAvailable.
    const auto indexed = std::find_if(m_caseCandidates.cbegin(), m_caseCandidates.cend(),
                                      [&](const CaseCandidate &entry) { return entry.path == candidate.path; });
    if (indexed == m_caseCandidates.cend())
        throw ReviewTaskActionError(Case::candidateNotAvailable);
    // From here on the indexed entry counts, not what the caller passed in.
    const CaseCandidate chosen = *indexed;

    // Captures the chosen entry by value, since the change runs after this function has suspended
    // and the index may have been replaced by then.
    const TaskChange select = [chosen](DeliveryTask &task) {
        task.matchedCasePath = chosen.path;
        task.matchBasis = CaseMatchBasis::manualSelection;
        QStringList shared;
        // Keeps the task's names that the folder also has, by exact comparison and in the task's
        // order: task names A and B with folder names B and C give B. With no name in common the
        // field becomes empty rather than an empty list.
        for (const QString &name : task.partyNames.value_or(QStringList())) {
            if (chosen.partyNames.contains(name))
                shared.append(name);
        }
        task.matchedPartyNames = shared.isEmpty() ? std::nullopt : std::optional(shared);
        // A downloaded task keeps its status, as its document is already there; only the open
        // reason is cleared.
        if (task.status == DeliveryTaskStatus::downloaded) {
            task.reviewReason.reset();
            task.auditNote = selectionPrefix + QStringLiteral("已校验文书等待归档。");
        } else if (!task.hasDocumentSource()) {
            task.status = DeliveryTaskStatus::pendingReview;
            task.reviewReason = QStringLiteral("短信中未识别到可归档的法院送达内容");
            task.auditNote = selectionPrefix + QStringLiteral("仍需补充送达链接或正文型送达内容。");
        } else {
            task.status = DeliveryTaskStatus::readyToDownload;
            task.reviewReason.reset();
            task.auditNote = selectionPrefix
                             + (task.hasMessageDocumentTitle() ? QStringLiteral("等待生成完整短信 PDF。")
                                                               : QStringLiteral("等待安全下载。"));
        }
    };

    QStringList bindingPartyNames = found->partyNames.value_or(QStringList());
    bindingPartyNames.append(chosen.partyNames);
    // The binding carries the task's case number, if it has one, and the party names of both task
    // and folder. Numbers known only from the folder are left out, as the indexed entry already
    // holds them.
    const CaseDirectoryBinding binding{
        .directoryPath = QDir::cleanPath(chosen.path),
        .folderName = chosen.folderName,
        .caseNumbers = found->caseNumber ? CaseNumberExtraction::normalizedCaseNumbers({*found->caseNumber})
                                         : QStringList(),
        .partyNames = PartyNameExtraction::uniquePartyNames(bindingPartyNames),
        .confirmedAt = QDateTime::currentDateTimeUtc(),
    };

    // The binding is written before the task, so a failure here ends the call with the task and
    // the in-memory candidates untouched. Without persisted tasks this write is skipped.
    if (m_loadPersistedTasks) {
        bool bindingStored = true;
        try {
            co_await whileAlive(m_services.caseDirectoryBindingStore->upsertBinding(binding));
        } catch (const std::exception &) {
            bindingStored = false;
        }
        if (!bindingStored)
            throw ReviewTaskActionError(Case::persistenceFailed);
    }
    // A failed task save leaves the binding stored; the next indexing run uses it.
    const std::function<void()> confirmCandidates = [this, chosen, binding] {
        for (CaseCandidate &entry : m_caseCandidates)
            entry = confirmedCandidate(entry, chosen, binding);
    };
    QCoro::Task<std::optional<DeliveryTask>> saving = saveReviewedTask(*found, select, confirmCandidates);
    const std::optional<DeliveryTask> selected = co_await whileAlive(std::move(saving));
    if (!selected)
        throw ReviewTaskActionError(Case::persistenceFailed);
    co_await whileAlive(appendAudit(chosenFolderAuditEvent(*selected, CaseMatchBasis::manualSelection)));
    co_return *selected;
}
