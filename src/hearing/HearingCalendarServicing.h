#pragma once

#include "hearing/HearingCalendarWriteResult.h"
#include "model/CourtSummonsInformation.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

// Writes one summons' hearing into the "开庭" calendar and proves it by reading it back.
class HearingCalendarServicing
{
public:
    virtual ~HearingCalendarServicing() = default;
    // `receivedAt` and `deliveryLink` only feed the event notes. Throws HearingCalendarServiceError.
    virtual QCoro::Task<HearingCalendarWriteResult> addHearingEvent(CourtSummonsInformation summons, QDateTime receivedAt,
                                                                    std::optional<QString> deliveryLink) = 0;
};
