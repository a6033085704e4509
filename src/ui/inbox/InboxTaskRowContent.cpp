/*
 * Condenses a delivery task into the few values a row depends on, then turns those values into the
 * texts, tint and symbol to draw. The first form is small and comparable, so a list can detect
 * changed rows without building the second, which is derived on demand.
 */
#include "ui/inbox/InboxTaskRowContent.h"

#include "ui/design/DeliveryTaskLabels.h"

#include <QTimeZone>

// The braces fill the struct by position. The order must follow its declaration: the two
// neighbouring flags are both bool, so swapping them would still compile.
InboxTaskRowInput InboxTaskRowInput::of(const DeliveryTask &task, const CourtDownloadState &download)
{
    return {task.id,
            task.caseNumber,
            task.courtName,
            task.status,
            task.isFinallyIgnored(),
            DeliveryTaskLabels::downloadFailedForGood(task.status, download),
            task.receivedAt.toMSecsSinceEpoch()};
}

QString inboxRowReceivedText(const QDateTime &receivedAt)
{
    return DeliveryTaskLabels::shortTime(receivedAt, QTimeZone::systemTimeZone());
}

InboxTaskRowContent inboxTaskRowContent(const InboxTaskRowInput &task)
{
    // Missing numbers and courts get a placeholder text here. The milliseconds are read as UTC and
    // become local time in inboxRowReceivedText.
    InboxTaskRowContent row {
        .caseNumber = task.caseNumber.value_or(QStringLiteral("案号待确认")),
        .courtName = task.courtName.value_or(QStringLiteral("法院待确认")),
        .status = task.status,
        .receivedText = inboxRowReceivedText(QDateTime::fromMSecsSinceEpoch(task.receivedAtMSecs, QTimeZone::utc())),
    };
    // There is no default branch, so a status without a case would keep the caution tint and empty
    // texts.
    switch (task.status) {
    case DeliveryTaskStatus::pendingReview:
        row.tint = AppPalette::caution;
        row.tileSymbol = QStringLiteral("person.crop.circle.badge.exclamationmark");
        row.statusText = QStringLiteral("异常待处理");
        break;
    case DeliveryTaskStatus::readyToDownload:
        row.tint = AppPalette::actionable;
        row.tileSymbol = QStringLiteral("arrow.down.doc.fill");
        row.statusText = QStringLiteral("可下载");
        // A download that failed for good keeps the status readyToDownload, so the flag is checked
        // inside this case and replaces all three values.
        if (task.downloadFailedForGood) {
            row.tint = AppPalette::negative;
            row.tileSymbol = QStringLiteral("exclamationmark.triangle.fill");
            row.statusText = QStringLiteral("下载未完成");
        }
        break;
    case DeliveryTaskStatus::downloaded:
        row.tint = AppPalette::positive;
        row.tileSymbol = QStringLiteral("tray.and.arrow.down.fill");
        row.statusText = QStringLiteral("已下载待归档");
        break;
    case DeliveryTaskStatus::completed:
        row.tint = AppPalette::positive;
        row.tileSymbol = QStringLiteral("checkmark.circle.fill");
        row.statusText = QStringLiteral("已归档");
        break;
    case DeliveryTaskStatus::ignored:
        row.tint = AppPalette::textSecondary;
        row.tileSymbol = QStringLiteral("eye.slash.fill");
        row.statusText = task.isFinallyIgnored ? QStringLiteral("最终忽略") : QStringLiteral("初步忽略");
        break;
    }
    return row;
}
