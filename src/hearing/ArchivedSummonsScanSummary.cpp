/*
 * Turns the counts of a finished scan into one Chinese sentence, its parts joined by "；" and
 * closed by "。".
 */
#include "ArchivedSummonsScanSummary.h"

#include <QStringList>

QString ArchivedSummonsScanSummary::message() const
{
    QStringList parts{
        QStringLiteral("已检查 %1 个已归档案件、%2 份本地文书").arg(scannedCaseCount).arg(scannedDocumentCount),
        QStringLiteral("识别到 %1 份传票").arg(recognizedSummonsCount),
        QStringLiteral("新建日程 %1 项").arg(createdEventCount),
        QStringLiteral("日历已有 %1 项").arg(existingEventCount),
    };
    // From here on a zero count drops its part: with only failedCount at 2, the sentence ends in
    // "；未完成 2 项。".
    if (retainedSuccessCount > 0)
        parts.append(QStringLiteral("沿用既有成功记录 %1 项").arg(retainedSuccessCount));
    if (reviewRequiredCount > 0)
        parts.append(QStringLiteral("待核对 %1 项").arg(reviewRequiredCount));
    if (failedCount > 0)
        parts.append(QStringLiteral("未完成 %1 项").arg(failedCount));
    return parts.join(QStringLiteral("；")) + QStringLiteral("。");
}
