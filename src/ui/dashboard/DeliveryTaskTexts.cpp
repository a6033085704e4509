/*
 * Builds the dashboard's short texts for one delivery, falling back step by step when data is
 * absent.
 */
#include "ui/dashboard/DeliveryTaskTexts.h"

#include "ui/design/DeliveryTaskLabels.h"

namespace DeliveryTaskTexts {

QString documentSummary(const DeliveryTask &task)
{
    if (!task.documents.isEmpty()) {
        QString summary = task.documents.first().name;
        // The number includes the document already named: three documents starting with "A.pdf"
        // give "A.pdf 等 3 份".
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
    return DeliveryTaskLabels::shortTime(receivedAt, zone);
}

} // namespace DeliveryTaskTexts
