/*
 * Turns a snapshot of activity flags into the enabled state of the run and paste buttons, their
 * help texts and the status card's presence. It is a pure function: equal inputs give equal
 * results, and nothing is remembered between calls.
 */
#include "ui/dashboard/DashboardBusyRules.h"

DashboardBusyState dashboardBusyState(const DashboardBusyInput &input)
{
    // An archive alone is not processing: with just hasActiveArchive set, the run buttons stay
    // enabled while paste is disabled. A database switch does the reverse.
    const bool isProcessing = input.isProcessingDeliveries || input.syncState == DeliverySyncState::Kind::syncing
                              || input.hasActiveDownload;
    // While only the case root is re-indexed, the buttons say what they wait for.
    const bool waitsForCaseIndex = !isProcessing && input.isReindexingCaseRoot;
    // A run takes precedence over the re-index: when both are active, the buttons keep their
    // normal help.
    const QString waitingHelp = QStringLiteral("正在重新建立案件目录索引；完成前处理按钮保持禁用");
    return {.isProcessing = isProcessing,
            .areRunsDisabled = isProcessing || input.isReindexingCaseRoot || input.isPreparingLocalServices
                               || input.isSwitchingMessagesDatabase,
            .isPasteDisabled = isProcessing || input.hasActiveArchive || input.isReindexingCaseRoot
                               || input.isPreparingLocalServices,
            .showsSyncStatus = input.isProcessingDeliveries || input.hasLastAutomationSummary
                               || input.syncState != DeliverySyncState::Kind::idle,
            .processNewHelp = waitsForCaseIndex
                                  ? waitingHelp
                                  : QStringLiteral("仅处理上次成功检查后新到的 12368 短信；日常使用请选择此项"),
            .processAllHelp = waitsForCaseIndex
                                  ? waitingHelp
                                  : QStringLiteral("完整处理所有送达：重新读取全部 12368 短信并补扫历史待处理事项")};
}
