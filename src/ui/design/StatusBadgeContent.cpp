/*
 * Maps a delivery status to what its badge shows. taskBadgeContent checks for a final download
 * failure first and otherwise falls through to the status mapping with the task's own label as
 * title.
 */
#include "ui/design/StatusBadgeContent.h"

#include "ui/design/DeliveryTaskLabels.h"

StatusBadgeContent statusBadgeContent(DeliveryTaskStatus status, const std::optional<QString> &title)
{
    StatusBadgeContent content = [status]() -> StatusBadgeContent {
        switch (status) {
        case DeliveryTaskStatus::pendingReview:
            return {QStringLiteral("异常待处理"), QStringLiteral("person.crop.circle.badge.exclamationmark"),
                    AppPalette::caution};
        case DeliveryTaskStatus::readyToDownload:
            return {QStringLiteral("可下载"), QStringLiteral("arrow.down.doc.fill"), AppPalette::actionable};
        case DeliveryTaskStatus::downloaded:
            return {QStringLiteral("已下载待归档"), QStringLiteral("tray.and.arrow.down.fill"), AppPalette::positive};
        case DeliveryTaskStatus::completed:
            return {QStringLiteral("已归档"), QStringLiteral("checkmark.circle.fill"), AppPalette::positive};
        case DeliveryTaskStatus::ignored:
            return {QStringLiteral("初步忽略"), QStringLiteral("eye.slash.fill"), AppPalette::textSecondary};
        }
        // The switch has no default, so compilers can warn about an unhandled status. A value
        // outside the enum must never get here: reaching this is undefined behaviour.
        Q_UNREACHABLE();
    }();
    // Tests presence, not content: an empty title still replaces the status's text, while symbol
    // and tint stay.
    if (title)
        content.text = *title;
    return content;
}

StatusBadgeContent taskBadgeContent(const DeliveryTask &task, const CourtDownloadState &download)
{
    if (DeliveryTaskLabels::downloadFailedForGood(task.status, download))
        return {DeliveryTaskLabels::status(task, download), QStringLiteral("exclamationmark.triangle.fill"),
                AppPalette::negative};
    return statusBadgeContent(task.status, DeliveryTaskLabels::status(task));
}
