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

QString receivedTime(const QDateTime &receivedAt, const QTimeZone &zone)
{
    static const QLocale locale(QLocale::Chinese, QLocale::China);
    return locale.toString(receivedAt.toTimeZone(zone), QStringLiteral("M月d日 HH:mm"));
}

} // namespace DeliveryTaskTexts
