#include "ui/dashboard/DeliveryTaskTexts.h"

#include <QLocale>

namespace DeliveryTaskTexts {

QString documentSummary(const DeliveryTask &task)
{
    if (!task.documents.isEmpty()) {
        QString summary = task.documents.first().name;
        if (task.documents.size() >= 2)
            summary += QStringLiteral(" 等 ") + QString::number(task.documents.size()) + QStringLiteral(" 份");
        return summary;
    }
    if (task.reviewReason && !task.reviewReason->isEmpty())
        return *task.reviewReason;
    return QStringLiteral("送达文书待获取");
}

QString statusLabel(const DeliveryTask &task)
{
    if (task.isFinallyIgnored())
        return QStringLiteral("最终忽略");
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

QString receivedTime(const QDateTime &receivedAt, const QTimeZone &zone)
{
    static const QLocale locale(QLocale::Chinese, QLocale::China);
    return locale.toString(receivedAt.toTimeZone(zone), QStringLiteral("M月d日 HH:mm"));
}

} // namespace DeliveryTaskTexts
