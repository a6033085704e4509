/*
 * Turns a delivery's state, case number, court and time into the Chinese text shown for it. The
 * status title comes from two overriding cases tested in turn, then from a plain mapping of the
 * task's status. The case number, court and time are formatted independently of it.
 */
#include "ui/design/DeliveryTaskLabels.h"

#include <QLocale>
#include <QTimeZone>

namespace DeliveryTaskLabels {

bool downloadFailedForGood(DeliveryTaskStatus status, const CourtDownloadState &download)
{
    return status == DeliveryTaskStatus::readyToDownload && download.kind == CourtDownloadState::Kind::failed
           && !download.retryable;
}

QString status(const DeliveryTask &task, const CourtDownloadState &download)
{
    // The order of the tests decides: a finally ignored task whose download also failed for good
    // reads "最终忽略", not "下载未完成".
    if (task.isFinallyIgnored())
        return QStringLiteral("最终忽略");
    if (downloadFailedForGood(task.status, download))
        return QStringLiteral("下载未完成");
    switch (task.status) {
    case DeliveryTaskStatus::pendingReview:
        return QStringLiteral("异常待处理");
    case DeliveryTaskStatus::readyToDownload:
        return QStringLiteral("可下载");
    case DeliveryTaskStatus::downloaded:
        return QStringLiteral("已下载待归档");
    case DeliveryTaskStatus::completed:
        return QStringLiteral("已归档");
    case DeliveryTaskStatus::ignored:
        return QStringLiteral("初步忽略");
    }
    // Every status returns above, and without a default label the compiler can warn when a new one
    // has no title.
    Q_UNREACHABLE();
}

QString caseNumber(const DeliveryTask &task)
{
    return task.caseNumber.value_or(QStringLiteral("案号待确认"));
}

QString courtName(const DeliveryTask &task)
{
    return task.courtName.value_or(QStringLiteral("法院待确认"));
}

QString shortTime(const QDateTime &time, const QTimeZone &zone)
{
    static const QLocale locale(QLocale::Chinese, QLocale::China);
    // Converted before formatting, since the format prints the fields of the time as it stands:
    // 01:07 UTC reads "上午9:07" in a UTC+8 zone.
    return locale.toString(time.toTimeZone(zone), QStringLiteral("M月d日 ah:mm"));
}

} // namespace DeliveryTaskLabels
