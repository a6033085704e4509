#pragma once

#include "model/DeliveryTask.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

// The short texts the dashboard shows for one delivery, in its panels and its recent table.
namespace DeliveryTaskTexts {

// The first document's name, with " 等 n 份" for several; else the review reason; else "送达文书待获取".
QString documentSummary(const DeliveryTask &task);
// Month, day, hour and minute in the window's locale (zh_CN) and the given zone.
QString receivedTime(const QDateTime &receivedAt, const QTimeZone &zone);

} // namespace DeliveryTaskTexts
