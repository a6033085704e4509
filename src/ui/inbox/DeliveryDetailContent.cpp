/*
 * Decides how the detail view is arranged and words its messages about archiving. Each function
 * works from its arguments alone and returns a value; acting on the result, such as starting the
 * archive or download named by a follow-up, is left to the caller.
 */
#include "ui/inbox/DeliveryDetailContent.h"

#include "ui/design/DeliveryTaskLabels.h"

#include <QDir>

DetailArrangement detailArrangement(const DeliveryTask &task, Breakpoint breakpoint)
{
    // Tested first, so an ignored task keeps its own arrangement even at the expansive breakpoint.
    if (task.isPreliminarilyIgnored())
        return DetailArrangement::initiallyIgnored;
    return breakpoint == Breakpoint::expansive ? DetailArrangement::twoColumns : DetailArrangement::singleColumn;
}

QString rearchiveConfirmationMessage(const DeliveryTask &task, const std::optional<QString> &folderPath)
{
    if (!folderPath)
        return QStringLiteral("尚未选择新的案件目录。");
    // Joined with + and not with chained arg() calls, so a path containing "%1" is shown unchanged
    // and not taken for a placeholder.
    return QStringLiteral("案件：") + DeliveryTaskLabels::caseNumber(task)
           + QStringLiteral("\n当前目录：") + task.matchedCasePath.value_or(QStringLiteral("当前目录记录缺失"))
           + QStringLiteral("\n新目录：") + *folderPath + QStringLiteral("\n\n将把 ")
           + QString::number(task.documents.size())
           + QStringLiteral(" 份已校验 PDF 重新归档到所选目录。原目录中的文件不会自动删除，案件仍保持“已归档”，"
                            "审理及执行状态不变。");
}

PartyMatchOutcome partyMatchOutcome(DeliveryTaskStatus resolvedStatus, bool canDownload)
{
    // The downloaded status wins over canDownload: files already present are archived, not fetched
    // again.
    if (resolvedStatus == DeliveryTaskStatus::downloaded)
        return {PartyMatchFollowUp::archive, QStringLiteral("已保存本地案件目录关联；正在归档已校验文书。")};
    if (canDownload)
        return {PartyMatchFollowUp::download, QStringLiteral("已保存本地案件目录关联；正在获取法院文书。")};
    return {PartyMatchFollowUp::none, QStringLiteral("已保存本地案件目录关联。")};
}

std::optional<QString> rearchiveOutcomeMessage(const CaseArchiveState &state, const QString &folderPath)
{
    // There is no default case, so a compiler that checks enum switches can point out a new kind.
    // Each kind returns, and the end must not be reached.
    switch (state.kind) {
    case CaseArchiveState::Kind::succeeded:
        return QStringLiteral("已将 ") + QString::number(state.summary.documentCount) + QStringLiteral(" 份文书重新归档到“")
               + QDir(folderPath).dirName() + QStringLiteral("”。原目录文件未删除，请核对后自行处理。");
    case CaseArchiveState::Kind::failed:
        return state.detail;
    case CaseArchiveState::Kind::idle:
    case CaseArchiveState::Kind::working:
        return std::nullopt;
    }
    Q_UNREACHABLE();
}
