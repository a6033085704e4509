#pragma once

#include "hearing/HearingCalendarColor.h"
#include "hearing/HearingCalendarPayload.h"
#include "hearing/HearingCalendarServicing.h"
#include "platform/calendar/CalDAVCalendar.h"
#include "platform/calendar/CalDAVEvent.h"
#include "platform/calendar/MainThreadCallQueue.h"
#include "platform/core/TaskScope.h"

#include <QList>
#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

class CalDAVEventStore;

// Writes hearings into the account's "开庭" calendar: finds, adopts or creates the calendar (and
// remembers which one it uses), reuses an event with the same title and start, sets the alarms and
// reads the event back. Calls take turns, so a duplicate search and its write never interleave
// with another call's.
class LiveHearingCalendarService final : public HearingCalendarServicing
{
public:
    LiveHearingCalendarService(std::shared_ptr<CalDAVEventStore> eventStore,
                               QString targetCalendarName = QStringLiteral("开庭"),
                               std::shared_ptr<QSettings> userDefaults = std::make_shared<QSettings>(),
                               QList<double> requiredAlarmOffsets = {-604800, -86400});

    QCoro::Task<HearingCalendarWriteResult> addHearingEvent(CourtSummonsInformation summons, QDateTime receivedAt,
                                                            std::optional<QString> deliveryLink) override;

    QString targetCalendarName() const { return m_targetCalendarName; }
    QList<double> requiredAlarmOffsets() const { return m_requiredAlarmOffsets; }

    bool isManagedICloudCalendar(const CalDAVCalendar &calendar) const;
    static bool isQualifyingICloudSource(const CalDAVSource &source);
    // Checks the event read back against what was written.
    HearingCalendarWriteResult verifySavedEvent(const CalDAVEvent &event, const HearingCalendarPayload &payload,
                                                const CalDAVCalendar &target, bool existed) const;
    QCoro::Task<std::optional<QString>> rememberedCalendarIdentifier(QList<CalDAVCalendar> candidates);
    std::optional<HearingCalendarColor> rememberedCalendarColor() const;
    // A calendar whose server keeps no colour is remembered without one. Written and flushed off the
    // window's thread; the user defaults name it once the task has ended.
    QCoro::Task<> rememberManagedCalendar(CalDAVCalendar calendar, std::optional<HearingCalendarColor> color);

    // The user-default keys, each a fixed prefix followed by the target calendar's name.
    QString identifierKey() const;
    QString colorKey() const;
    QString sourceIdentifierKey() const;
    QString sourceTitleKey() const;

private:
    QCoro::Task<HearingCalendarWriteResult> write(CourtSummonsInformation summons, QDateTime receivedAt,
                                                  std::optional<QString> deliveryLink);
    QCoro::Task<CalDAVCalendar> resolveTargetCalendar();
    QCoro::Task<std::optional<CalDAVEvent>> findExistingEvent(QString title, QDateTime startAt, CalDAVCalendar calendar);
    QCoro::Task<CalDAVCalendar> createCalendar(QList<CalDAVCalendar> candidates, HearingCalendarColor color);
    QCoro::Task<std::optional<CalDAVSource>> iCloudSource(QList<CalDAVCalendar> calendars);

    std::shared_ptr<CalDAVEventStore> m_eventStore;
    QString m_targetCalendarName;
    std::shared_ptr<QSettings> m_userDefaults;
    QList<double> m_requiredAlarmOffsets;
    std::shared_ptr<MainThreadCallQueue> m_turns = std::make_shared<MainThreadCallQueue>();
    // Last: calls under way when the object goes end without coming back into it.
    TaskScope m_tasks;
};
