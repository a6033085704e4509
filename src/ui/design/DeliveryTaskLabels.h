#pragma once

#include "model/CourtDownloadState.h"
#include "model/DeliveryTask.h"

#include <QString>

class QTimeZone;

// The names every screen gives a delivery: its status title and its case number and court, with the
// placeholders shown while either is unknown.
namespace DeliveryTaskLabels {

// A download that failed for good: the task still reads as ready, but nothing offers the download again.
bool downloadFailedForGood(DeliveryTaskStatus status, const CourtDownloadState &download);
// The status as the screens name it; a finally ignored task reads "最终忽略", a download failed for good
// "下载未完成", as the detail names it.
QString status(const DeliveryTask &task, const CourtDownloadState &download = {});
// A missing value is replaced by its placeholder; an empty one stays empty.
QString caseNumber(const DeliveryTask &task);
QString courtName(const DeliveryTask &task);
// The one short form of a time on the lists and cards: month, day, hour with its day period, and minute,
// in the window's Chinese locale and the given zone: "5月6日 上午9:07".
QString shortTime(const QDateTime &time, const QTimeZone &zone);

} // namespace DeliveryTaskLabels
