/*
 * Converts iCalendar text to an event value and back, with libical parsing and printing. Decoding
 * picks one VEVENT, reads its texts and times, and turns its alarms into seconds relative to the
 * start. Encoding parses the event's earlier data again, swaps the modelled parts and prints the
 * tree, so properties it does not touch survive. Both directions choose the VEVENT through
 * masterEvent(), so a change lands on the component it was read from. The root owns the tree, and
 * raw libical pointers into it hold while the root lives.
 */
#include "ICalendarEventCodec.h"

#include <QTimeZone>

#include <libical/ical.h>

#include <memory>
#include <vector>

namespace {

// icalcomponent_free() releases the children too, so one owner for the root is enough.
struct ComponentDeleter {
    void operator()(icalcomponent *component) const { icalcomponent_free(component); }
};
using ComponentPointer = std::unique_ptr<icalcomponent, ComponentDeleter>;

QString textOf(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// No value means the property is absent or not text; a property that is present but blank gives an
// empty string.
std::optional<QString> propertyText(icalcomponent *event, icalproperty_kind kind)
{
    icalproperty *property = icalcomponent_get_first_property(event, kind);
    if (!property)
        return std::nullopt;
    icalvalue *value = icalproperty_get_value(property);
    if (!value || icalvalue_isa(value) != ICAL_TEXT_VALUE)
        return std::nullopt;
    return textOf(icalvalue_get_text(value));
}

// A point in time from an iCalendar time: UTC, a resolved zone, a TZID the system knows, or
// floating (taken as local time, as calendar programs do).
std::optional<QDateTime> dateTimeOf(const icaltimetype &time, icalproperty *property)
{
    if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time))
        return std::nullopt;
    const QDate date(time.year, time.month, time.day);
    // A DATE value has no clock time, so it becomes midnight in the system's zone.
    if (icaltime_is_date(time))
        return QDateTime(date, QTime(0, 0), QTimeZone::systemTimeZone());
    const QTime clock(time.hour, time.minute, time.second);
    if (icaltime_is_utc(time))
        return QDateTime(date, clock, QTimeZone::utc());
    // Here libical has already attached a zone. Its rules give the instant, which is returned in
    // UTC, so the original zone name is not kept.
    if (time.zone)
        return QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(time, time.zone), QTimeZone::utc());
    if (property) {
        if (icalparameter *tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER)) {
            const QTimeZone zone(QByteArray(icalparameter_get_tzid(tzid)));
            if (zone.isValid())
                return QDateTime(date, clock, zone);
        }
    }
    return QDateTime(date, clock, QTimeZone::systemTimeZone());
}

// A RECURRENCE-ID marks a VEVENT that overrides one occurrence of a series, so the first VEVENT
// without it is the master. If all have one, the first VEVENT stands in; with no VEVENT the result
// is null.
icalcomponent *masterEvent(icalcomponent *root)
{
    if (icalcomponent_isa(root) == ICAL_VEVENT_COMPONENT)
        return root;
    icalcomponent *first = nullptr;
    for (icalcomponent *event = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT)) {
        if (!first)
            first = event;
        if (!icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY))
            return event;
    }
    return first;
}

// Gives each alarm as seconds from the event's start, negative when it fires before. Alarms
// without a trigger are left out.
QList<double> alarmOffsets(icalcomponent *event, const std::optional<QDateTime> &start,
                           const std::optional<QDateTime> &end)
{
    QList<double> offsets;
    for (icalcomponent *alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(event, ICAL_VALARM_COMPONENT)) {
        icalproperty *trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
        if (!trigger)
            continue;
        const icaltriggertype value = icalproperty_get_trigger(trigger);
        // The trigger is an absolute time: 09:30 for a 10:00 start gives -1800. Without a known
        // start it cannot be expressed as an offset and is dropped.
        if (!icaltime_is_null_time(value.time)) {
            const std::optional<QDateTime> at = dateTimeOf(value.time, trigger);
            if (at && start)
                offsets.append(double(start->secsTo(*at)));
            continue;
        }
        double offset = icaldurationtype_as_int(value.duration);
        icalparameter *related = icalproperty_get_first_parameter(trigger, ICAL_RELATED_PARAMETER);
        // An offset counted from the end is shifted by the event's length: 15 minutes before the
        // end of a one-hour event is -900 + 3600 = 2700.
        if (related && icalparameter_get_related(related) == ICAL_RELATED_END && start && end)
            offset += double(start->secsTo(*end));
        offsets.append(offset);
    }
    return offsets;
}

void removeProperties(icalcomponent *component, icalproperty_kind kind)
{
    // libical keeps its iteration position inside the component, so the properties are collected
    // first and removed after the walk.
    std::vector<icalproperty *> found;
    for (icalproperty *property = icalcomponent_get_first_property(component, kind); property;
         property = icalcomponent_get_next_property(component, kind))
        found.push_back(property);
    for (icalproperty *property : found) {
        icalcomponent_remove_property(component, property);
        // Removal merely detaches the property, which then belongs to the caller and has to be
        // freed.
        icalproperty_free(property);
    }
}

// No text deletes the property, while an empty string writes an empty one.
void replaceText(icalcomponent *event, icalproperty_kind kind, const std::optional<QString> &text)
{
    removeProperties(event, kind);
    if (!text)
        return;
    icalproperty *property = icalproperty_new(kind);
    icalproperty_set_value(property, icalvalue_new_text(text->toUtf8().constData()));
    icalcomponent_add_property(event, property);
}

// Drops milliseconds; the 0 asks for a date-time and not a bare date.
icaltimetype utcTime(const QDateTime &date)
{
    return icaltime_from_timet_with_zone(time_t(date.toSecsSinceEpoch()), 0, icaltimezone_get_utc_timezone());
}

// The VEVENT passes to the root when added, so freeing the returned pointer frees both.
ComponentPointer newCalendar(const QString &uid)
{
    ComponentPointer root(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(root.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(root.get(), icalproperty_new_prodid("-//Tessarune//Hearing Calendar//ZH"));
    icalcomponent *event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    icalcomponent_add_property(event, icalproperty_new_uid(uid.toUtf8().constData()));
    icalcomponent_add_component(root.get(), event);
    return root;
}

} // namespace

std::optional<CalDAVEvent> ICalendarEventCodec::decode(const QByteArray &calendarData)
{
    ComponentPointer root(icalparser_parse_string(calendarData.constData()));
    if (!root)
        return std::nullopt;
    icalcomponent *event = masterEvent(root.get());
    if (!event)
        return std::nullopt;

    CalDAVEvent decoded;
    decoded.calendarData = calendarData;
    decoded.uid = textOf(icalcomponent_get_uid(event));
    decoded.title = propertyText(event, ICAL_SUMMARY_PROPERTY);
    decoded.location = propertyText(event, ICAL_LOCATION_PROPERTY);
    decoded.notes = propertyText(event, ICAL_DESCRIPTION_PROPERTY);
    const icaltimetype start = icalcomponent_get_dtstart(event);
    decoded.isAllDay = !icaltime_is_null_time(start) && icaltime_is_date(start);
    decoded.startAt = dateTimeOf(start, icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY));
    // Without a DTEND, libical works the end out from DTSTART and DURATION, so the property passed
    // here may be null.
    decoded.endAt = dateTimeOf(icalcomponent_get_dtend(event), icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY));
    // Runs after both times are decoded, because absolute and end-related triggers are converted
    // with them.
    decoded.alarmOffsets = alarmOffsets(event, decoded.startAt, decoded.endAt);
    return decoded;
}

QByteArray ICalendarEventCodec::encode(const CalDAVEvent &event)
{
    ComponentPointer root;
    if (!event.calendarData.isEmpty())
        root.reset(icalparser_parse_string(event.calendarData.constData()));
    // Earlier data that does not parse or holds no VEVENT is replaced by a new calendar. Only then
    // is event.uid written; data that is kept retains its own UID.
    if (!root || !masterEvent(root.get()))
        root = newCalendar(event.uid);
    icalcomponent *vevent = masterEvent(root.get());

    replaceText(vevent, ICAL_SUMMARY_PROPERTY, event.title);
    removeProperties(vevent, ICAL_DTSTART_PROPERTY);
    removeProperties(vevent, ICAL_DTEND_PROPERTY);
    // iCalendar forbids DURATION beside DTEND, so an old one must go before the new end is added.
    removeProperties(vevent, ICAL_DURATION_PROPERTY);
    if (event.startAt)
        icalcomponent_add_property(vevent, icalproperty_new_dtstart(utcTime(*event.startAt)));
    if (event.endAt)
        icalcomponent_add_property(vevent, icalproperty_new_dtend(utcTime(*event.endAt)));
    replaceText(vevent, ICAL_LOCATION_PROPERTY, event.location);
    replaceText(vevent, ICAL_DESCRIPTION_PROPERTY, event.notes);
    removeProperties(vevent, ICAL_DTSTAMP_PROPERTY);
    icalcomponent_add_property(vevent, icalproperty_new_dtstamp(utcTime(QDateTime::currentDateTimeUtc())));

    // Collected before removal for the same reason as in removeProperties().
    std::vector<icalcomponent *> oldAlarms;
    for (icalcomponent *alarm = icalcomponent_get_first_component(vevent, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(vevent, ICAL_VALARM_COMPONENT))
        oldAlarms.push_back(alarm);
    for (icalcomponent *alarm : oldAlarms) {
        icalcomponent_remove_component(vevent, alarm);
        icalcomponent_free(alarm);
    }
    // iCalendar requires a DESCRIPTION in a DISPLAY alarm; the title serves, or an empty text when
    // there is none.
    const QByteArray reminder = event.title.value_or(QString()).toUtf8();
    for (double offset : event.alarmOffsets) {
        icalcomponent *alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
        icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
        icalcomponent_add_property(alarm, icalproperty_new_description(reminder.constData()));
        icaltriggertype trigger {};
        // The null time marks the trigger as relative, so the duration is what gets written: -1800
        // becomes 30 minutes before the start. The cast to int drops fractions of a second.
        trigger.time = icaltime_null_time();
        trigger.duration = icaldurationtype_from_int(int(offset));
        icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
        icalcomponent_add_component(vevent, alarm);
    }

    // The _r variant hands over a buffer the caller owns, so the text is copied and the buffer
    // returned to libical.
    char *text = icalcomponent_as_ical_string_r(root.get());
    const QByteArray encoded(text);
    icalmemory_free_buffer(text);
    return encoded;
}
