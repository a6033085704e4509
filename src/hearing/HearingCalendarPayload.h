#pragma once

#include "model/CourtSummonsInformation.h"
#include "model/HearingCalendarFormatting.h"

#include <QDateTime>
#include <QString>

#include <optional>

// What one hearing event says: derived from one summons and two facts of its task.
struct HearingCalendarPayload {
    QString title {};    // "开庭：" + case number, then a space and the cause when there is one
    QDateTime startAt {};
    QDateTime endAt {};  // one hour after the start
    QString location {}; // court and venue, those present, joined by a space
    QString notes {};    // "法院传票自动识别" and the labelled lines, joined with "\n"

    bool operator==(const HearingCalendarPayload &) const = default;

    // Nothing when the summons has no start or no case number once trimmed: no event is written for it.
    // `receivedAt` is when the court message arrived, `deliveryLink` the task's delivery link.
    static std::optional<HearingCalendarPayload> make(const CourtSummonsInformation &summons, const QDateTime &receivedAt,
                                                      const std::optional<QString> &deliveryLink,
                                                      const HearingCalendarFormatting::Calendar &calendar);
};
