#pragma once

#include "model/DeliveryTask.h"
#include "model/HearingCalendarWriteStatus.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// One hearing that is in the calendar, joined with its summons and its task, as the hearing calendar
// screen lists it. Derived on demand from the tasks; never stored.
struct HearingCalendarCaseItem {
    QUuid taskID {};
    QUuid summonsID {};
    qint64 messageID = 0;
    QDateTime receivedAt {};
    QString caseNumber {};               // the summons' or else the task's, trimmed, never empty
    std::optional<QString> courtName {}; // the summons' or else the task's, as stored
    std::optional<QString> cause {};
    QDateTime startAt {};
    std::optional<QString> venue {};
    QString documentName {};
    HearingCalendarWriteStatus status = HearingCalendarWriteStatus::created; // created or alreadyExists
    QString statusDetail {};
    std::optional<QString> eventIdentifier {};
    QString calendarName {};   // "开庭" when the record names none
    QString calendarSource {}; // "iCloud" when the record names none
    QDateTime processedAt {};

    bool operator==(const HearingCalendarCaseItem &) const = default;

    // The task's and the summons' identifiers in upper case, joined by "-"; the screen keeps its
    // selection by it.
    QString id() const;

    // The item of one record, when the record says the hearing is in the calendar and its summons has
    // a start and a case number.
    static std::optional<HearingCalendarCaseItem> make(const HearingCalendarRecord &record,
                                                       const QHash<QUuid, CourtSummonsInformation> &summonsByID,
                                                       const DeliveryTask &task);
    // The items of one task, in the order of its hearing records.
    static QList<HearingCalendarCaseItem> items(const DeliveryTask &task);
    // The items of all tasks in display order: upcoming first, soonest first, then past, latest first.
    static QList<HearingCalendarCaseItem> items(const QList<DeliveryTask> &tasks, const QDateTime &now);

    // The display order; an item starting at `now` is upcoming.
    static bool precedes(const HearingCalendarCaseItem &first, const HearingCalendarCaseItem &second,
                         const QDateTime &now);
    // The item to select after a scan: latest message, then latest record, then latest start.
    static std::optional<HearingCalendarCaseItem> latest(const QList<HearingCalendarCaseItem> &items);
    // The items whose texts contain the trimmed search text, ignoring case; all of them for a blank search.
    static QList<HearingCalendarCaseItem> filter(const QList<HearingCalendarCaseItem> &items, const QString &searchText);
};

size_t qHash(const HearingCalendarCaseItem &item, size_t seed = 0);
