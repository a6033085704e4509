/*
 * Turns a task, a candidate or an input into the texts and decisions the party-match sheet shows.
 * The functions keep no state and depend only on their arguments, so they can be called in any
 * order.
 */
#include "PartyMatchRules.h"

namespace PartyMatchRules {

QString title() { return QStringLiteral("按当事人匹配案件"); }

QString headerSubtitle(const std::optional<DeliveryTask> &task)
{
    if (task && task->caseNumber)
        return *task->caseNumber;
    return QStringLiteral("当前短信未识别到案号");
}

// The names 张三 and 李四 give "张三、李四", the same separator the placeholder shows the user.
QString prefilledPartyInput(const std::optional<DeliveryTask> &task)
{
    if (!task || !task->partyNames)
        return {};
    return task->partyNames->join(QStringLiteral("、"));
}

bool canPressStartMatching(const QString &partyInput, bool isWorking)
{
    return !isWorking && !partyInput.trimmed().isEmpty();
}

bool canSubmitPartyInput(bool isWorking)
{
    return !isWorking;
}

// The first matching case wins, from strongest to weakest: a confirmed link, a document case
// number with party names, a document case number alone, a case number of the candidate's own,
// then the name match. A confirmed candidate therefore reads as confirmed whatever else it
// carries, and it alone sets the third field.
CandidateEvidence candidateEvidence(const CaseCandidate &candidate)
{
    if (candidate.isUserConfirmed)
        return {QStringLiteral("已记住的案件关联"), QStringLiteral("checkmark.shield.fill"), true};
    const bool hasDocumentEvidence = !candidate.documentCaseNumberEvidence().isEmpty();
    if (hasDocumentEvidence && !candidate.partyNames.isEmpty())
        return {QStringLiteral("本地文书案号已与目录当事人交叉核对"), QStringLiteral("doc.text.magnifyingglass")};
    if (hasDocumentEvidence)
        return {QStringLiteral("本地文书识别到案号，首次需确认归档层级"), QStringLiteral("doc.text.magnifyingglass")};
    if (!candidate.caseNumbers.isEmpty())
        return {QStringLiteral("目录名含可核对案号"), QStringLiteral("info.circle")};
    return {QStringLiteral("仅按当事人名称发现，需人工确认"), QStringLiteral("info.circle")};
}

std::optional<QString> candidateCaseNumbersLine(const CaseCandidate &candidate)
{
    if (candidate.caseNumbers.isEmpty())
        return std::nullopt;
    return QStringLiteral("识别案号：") + candidate.caseNumbers.mid(0, 2).join(QStringLiteral("、"));
}

QString candidateCountText(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" 项");
}

// A matched path decides before the count is looked at: a path with 3 candidates resolves without
// a message, no path with 3 asks the user to choose, and no path with 0 gives the task's review
// reason, or a fixed text, plus the advice about the root folder.
SupplementOutcome supplementOutcome(const DeliveryTask &returned, qsizetype candidateCount)
{
    if (returned.matchedCasePath)
        return {.resolves = true};
    if (candidateCount > 0)
        return {.message = QStringLiteral("已找到候选目录；请核对后点击“选择并记住”。")};
    return {.message = returned.reviewReason.value_or(QStringLiteral("尚未找到匹配案件"))
                       + QStringLiteral("；如原审案件位于其他分类，请重选包含该案件的根目录。")};
}

QString inputPlaceholder() { return QStringLiteral("例如：张三、李四；单位请填写完整名称"); }
QString inputHint() { return QStringLiteral("只比较完整姓名或单位名称，不使用简称、同音字或模糊相似度。"); }
QString footerNote() { return QStringLiteral("优先核对完整案号；PDF 文件名、文字层和受限 OCR 均只在本机处理。首次确认不会改名或写入案件文件夹。"); }

} // namespace PartyMatchRules
