#pragma once

#include <QDateTime>
#include <QString>

// Hearing and message times as the calendar notes and the delivery detail show them:
// "2024年3月5日 14:30", always in the hearing time zone whatever the machine's own zone is.
class HearingNotesDateFormatter
{
public:
    static QString string(const QDateTime &date);
};
