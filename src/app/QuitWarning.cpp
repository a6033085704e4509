/*
 * Reduces the store's state to four flags and picks the wording of the quit question from them.
 * Keeping the flags apart lets the choice of message be made without a store.
 */
#include "app/QuitWarning.h"

#include "store/DeliveryStore.h"

QuitWarningInput quitWarningInput(const DeliveryStore &store)
{
    return {.isProcessingDeliveries = store.isProcessingDeliveries(),
            .isSyncing = store.syncState().kind == DeliverySyncState::Kind::syncing,
            .isDownloading = store.activeDownloadTaskID().has_value(),
            .isArchiving = store.activeArchiveTaskID().has_value()};
}

// The first matching test wins, so the order sets the priority: with downloading and archiving
// both true, the message speaks of the download. Processing and syncing share one message.
std::optional<QuitWarning> quitWarning(const QuitWarningInput &input)
{
    QString message;
    if (input.isProcessingDeliveries || input.isSyncing)
        message = QStringLiteral("正在处理送达事项，退出将中断本次处理。");
    else if (input.isDownloading)
        message = QStringLiteral("正在下载法院文书，退出将中断下载。");
    else if (input.isArchiving)
        message = QStringLiteral("正在归档文书，退出将中断归档。");
    else
        return std::nullopt;
    return QuitWarning{.question = QStringLiteral("仍要退出泰萨伦吗？"), .message = message,
                       .actionTitle = QStringLiteral("退出")};
}
