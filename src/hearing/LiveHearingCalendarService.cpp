/*
 * Writes one hearing into a named CalDAV calendar and proves the write by reading the event back.
 * A call waits for its turn, then builds the payload, settles on a calendar, looks for an earlier
 * event, saves and compares the stored result with the payload. The calendar comes from the
 * account's list, helped by a record in QSettings, or is created and then recorded there. That
 * record carries the choice from one call to the next: identifier, colour and account, all under
 * keys ending in the calendar's name. Store errors are translated in the step where they arise, so
 * callers can tell a failed save from a failed check.
 */
#include "LiveHearingCalendarService.h"

#include "hearing/HearingCalendarCandidateDescriptor.h"
#include "hearing/HearingCalendarSelectionDecision.h"
#include "hearing/HearingCalendarServiceError.h"
#include "model/HearingCalendarFormatting.h"
#include "platform/calendar/CalDAVEventStore.h"
#include "platform/calendar/CalendarAccountName.h"
#include "platform/calendar/CalendarStoreError.h"
#include "platform/core/SettingsWriter.h"

#include <algorithm>

namespace {

using Case = HearingCalendarServiceError::Case;

const QString calendarMismatch = QStringLiteral("日历账户或名称不正确");

// The layer's errors, in the service's terms: lost credentials mean access is needed again;
// anything else fails the step it happened in.
HearingCalendarServiceError serviceError(const CalendarStoreError &error, Case stepCase,
                                         const QString &accountName = QStringLiteral("iCloud"))
{
    // These two cases win over the step: a save refused for its credentials is reported as
    // permissionRequired, not as saveFailed.
    if (error.errorCase() == CalendarStoreError::Case::credentialsRejected
        || error.errorCase() == CalendarStoreError::Case::notSignedIn)
        return HearingCalendarServiceError(Case::permissionRequired);
    // A failed read-back carries neither the store's message nor an account name, unlike the other
    // steps below.
    if (stepCase == Case::readBackFailed)
        return HearingCalendarServiceError(Case::readBackFailed);
    return HearingCalendarServiceError(stepCase, error.message(), accountName);
}

// Takes its list by value, so sorting leaves the caller's list in its own order.
QList<double> sorted(QList<double> offsets)
{
    std::sort(offsets.begin(), offsets.end());
    return offsets;
}

bool withinOneSecond(const QDateTime &left, const QDateTime &right)
{
    // The limit is strict and works in both directions: 999 ms apart is a match, 1000 ms is not.
    // iCalendar times hold whole seconds, so a start of 09:00:00.400 that comes back as 09:00:00
    // must still match.
    return std::abs(left.msecsTo(right)) < 1000;
}

} // namespace

LiveHearingCalendarService::LiveHearingCalendarService(std::shared_ptr<CalDAVEventStore> eventStore,
                                                       QString targetCalendarName,
                                                       std::shared_ptr<QSettings> userDefaults,
                                                       QList<double> requiredAlarmOffsets)
    : m_eventStore(std::move(eventStore))
    , m_targetCalendarName(std::move(targetCalendarName))
    , m_userDefaults(std::move(userDefaults))
    , m_requiredAlarmOffsets(std::move(requiredAlarmOffsets))
{
}

QString LiveHearingCalendarService::identifierKey() const
{
    // The calendar's name is part of the key, so services for two differently named calendars keep
    // separate records. Changing this prefix, or the one in any of the three keys below, makes the
    // stored record unreachable.
    return QStringLiteral("HearingCalendarService.managedCalendarIdentifier.") + m_targetCalendarName;
}

QString LiveHearingCalendarService::colorKey() const
{
    return QStringLiteral("HearingCalendarService.managedCalendarColor.") + m_targetCalendarName;
}

QString LiveHearingCalendarService::sourceIdentifierKey() const
{
    return QStringLiteral("HearingCalendarService.managedCalendarSourceIdentifier.") + m_targetCalendarName;
}

QString LiveHearingCalendarService::sourceTitleKey() const
{
    return QStringLiteral("HearingCalendarService.managedCalendarSourceTitle.") + m_targetCalendarName;
}

QCoro::Task<HearingCalendarWriteResult> LiveHearingCalendarService::addHearingEvent(
    CourtSummonsInformation summons, QDateTime receivedAt, std::optional<QString> deliveryLink)
{
    // The local pointer keeps the queue alive for as long as this call holds its turn, even if the
    // service goes first. It must stay declared before the turn, because locals are destroyed in
    // reverse order.
    const std::shared_ptr<MainThreadCallQueue> turns = m_turns;
    // The turn is a local of this coroutine, so it spans the whole of write, including the case
    // where write throws.
    const MainThreadCallQueue::Turn turn = co_await m_tasks.bound(turns->take());
    co_return co_await m_tasks.bound(write(std::move(summons), std::move(receivedAt), std::move(deliveryLink)));
}

QCoro::Task<HearingCalendarWriteResult> LiveHearingCalendarService::write(CourtSummonsInformation summons,
                                                                          QDateTime receivedAt,
                                                                          std::optional<QString> deliveryLink)
{
    // Checked after the turn is taken, so the answer is current when the work begins and not when
    // the call was queued.
    if (m_eventStore->authorizationStatus() != CalendarAuthorizationStatus::fullAccess)
        throw HearingCalendarServiceError(Case::permissionRequired);
    // An unusable summons ends the call here, before a calendar could be created for it.
    const std::optional<HearingCalendarPayload> payload = HearingCalendarPayload::make(
        summons, receivedAt, deliveryLink, HearingCalendarFormatting::calendar());
    if (!payload)
        throw HearingCalendarServiceError(Case::invalidHearingInformation);

    // The calendar has to be known before the duplicate search, which looks in this calendar
    // alone. This step may create the calendar and change the stored record.
    const CalDAVCalendar target = co_await m_tasks.bound(resolveTargetCalendar());
    const std::optional<CalDAVEvent> existing =
        co_await m_tasks.bound(findExistingEvent(payload->title, payload->startAt, target));

    // An existing event is rewritten with the current payload, not left as it was.
    CalDAVEvent event = existing.value_or(CalDAVEvent {});
    // Fields not assigned here, the identifier among them, keep the values of the event that was
    // found. For a new event they keep their defaults.
    event.calendar = target;
    event.title = payload->title;
    event.startAt = payload->startAt;
    event.endAt = payload->endAt;
    event.isAllDay = false;
    // An empty location is sent as no location. verifySavedEvent turns a missing location back
    // into an empty string, so the two still compare equal.
    event.location = payload->location.isEmpty() ? std::nullopt : std::optional<QString>(payload->location);
    event.notes = payload->notes;
    // Replaces the alarms of an existing event instead of adding to them, because the check after
    // the save wants exactly this set.
    event.alarmOffsets = m_requiredAlarmOffsets;

    std::optional<CalDAVEvent> saved;
    std::optional<HearingCalendarServiceError> failure;
    try {
        saved = co_await m_tasks.bound(m_eventStore->saveEvent(event));
    } catch (const CalendarStoreError &error) {
        // The error is translated here and thrown after the handler. Only CalendarStoreError is
        // translated; other exceptions pass through unchanged.
        failure = serviceError(error, Case::saveFailed);
    }
    if (failure)
        throw *failure;
    // Without an identifier the event cannot be fetched again. The save itself has already
    // returned by now, so this error does not mean that nothing was stored.
    if (!saved->identifier)
        throw HearingCalendarServiceError(Case::readBackFailed);

    std::optional<CalDAVEvent> readBack;
    try {
        // Fetches the event again instead of relying on what saveEvent returned, so the comparison
        // is made with what the store now gives back.
        readBack = co_await m_tasks.bound(m_eventStore->eventWithIdentifier(*saved->identifier));
    } catch (const CalendarStoreError &error) {
        failure = serviceError(error, Case::readBackFailed);
    }
    if (failure)
        throw *failure;
    if (!readBack)
        throw HearingCalendarServiceError(Case::readBackFailed);
    // Whether an event was found affects only the reported outcome. A rewritten event goes through
    // the same checks as a new one.
    co_return verifySavedEvent(*readBack, *payload, target, existing.has_value());
}

QCoro::Task<CalDAVCalendar> LiveHearingCalendarService::resolveTargetCalendar()
{
    QList<CalDAVCalendar> all;
    std::optional<HearingCalendarServiceError> failure;
    try {
        all = co_await m_tasks.bound(m_eventStore->calendars());
    } catch (const CalendarStoreError &error) {
        // A failure to list the calendars is reported as a failed save, since at this point the
        // hearing has not been written.
        failure = serviceError(error, Case::saveFailed);
    }
    if (failure)
        throw *failure;

    // Candidates match by title and kind of account only. Read-only calendars stay in the list,
    // and their descriptors carry the flag so that the selection can take it into account.
    QList<CalDAVCalendar> candidates;
    std::copy_if(all.begin(), all.end(), std::back_inserter(candidates),
                 [this](const CalDAVCalendar &calendar) { return isManagedICloudCalendar(calendar); });
    QList<HearingCalendarCandidateDescriptor> descriptors;
    QList<HearingCalendarColor> colors;
    for (const CalDAVCalendar &candidate : candidates) {
        // A candidate without a usable colour still gets a descriptor but adds nothing to colors.
        // The two lists can differ in length, so they must not be matched by index.
        const std::optional<HearingCalendarColor> color = HearingCalendarColor::fromColor(candidate.color);
        descriptors.append({.identifier = candidate.identifier,
                            .color = color,
                            .allowsContentModifications = candidate.allowsContentModifications});
        if (color)
            colors.append(*color);
    }
    // Gives the identifier of one of these candidates or nothing. It may also update the stored
    // record when it recovers a calendar by its account and colour.
    const std::optional<QString> remembered = co_await m_tasks.bound(rememberedCalendarIdentifier(candidates));
    const HearingCalendarSelectionDecision decision = HearingCalendarSelectionDecision::make(descriptors, remembered, colors);
    if (decision.kind == HearingCalendarSelectionDecision::Kind::reuse) {
        // The decision carries an identifier, so the full calendar is looked up again. The
        // identifier has to come from the descriptors built above, and the dereference below
        // relies on that.
        const auto found = std::find_if(candidates.begin(), candidates.end(), [&](const CalDAVCalendar &calendar) {
            return calendar.identifier == decision.identifier;
        });
        Q_ASSERT(found != candidates.end());
        co_return *found;
    }
    // Any decision other than reuse leads to a new calendar, in the colour the decision chose.
    co_return co_await m_tasks.bound(createCalendar(candidates, decision.color));
}

QCoro::Task<CalDAVCalendar> LiveHearingCalendarService::createCalendar(QList<CalDAVCalendar> candidates,
                                                                       HearingCalendarColor color)
{
    // The account is settled first, because the new calendar has to be created in one particular
    // source.
    const std::optional<CalDAVSource> source = co_await m_tasks.bound(iCloudSource(candidates));
    if (!source)
        throw HearingCalendarServiceError(Case::iCloudAccountUnavailable, {},
                                          CalendarAccountName::of(m_eventStore->accountServerURL()));

    QString identifier;
    std::optional<HearingCalendarServiceError> failure;
    try {
        identifier =
            co_await m_tasks.bound(m_eventStore->createCalendar(m_targetCalendarName, *source, color.toColor()));
    } catch (const CalendarStoreError &error) {
        // The real account title is known here and replaces the default account name in the error.
        failure = serviceError(error, Case::calendarCreationFailed, source->title);
    }
    if (failure)
        throw *failure;
    // Recorded before the read-back on purpose: if a later step fails, the next call can find this
    // calendar by its identifier instead of creating a second one. The values are those requested,
    // as the server's own are not known yet.
    QCoro::Task<> remembering = rememberManagedCalendar(CalDAVCalendar {.identifier = identifier,
                                                                        .title = m_targetCalendarName,
                                                                        .color = color.toColor(),
                                                                        .allowsContentModifications = true,
                                                                        .source = source},
                                                        color);
    co_await m_tasks.bound(std::move(remembering));

    std::optional<CalDAVCalendar> created;
    try {
        created = co_await m_tasks.bound(m_eventStore->calendarWithIdentifier(identifier));
    } catch (const CalendarStoreError &error) {
        failure = serviceError(error, Case::readBackFailed);
    }
    if (failure)
        throw *failure;
    // The calendar must come back under the target title and in a qualifying account. Otherwise
    // the next call would not list it among its candidates.
    if (!created || !isManagedICloudCalendar(*created))
        throw HearingCalendarServiceError(Case::readBackFailed);
    // The colour is an optional CalDAV extension: a server that does not keep it reads back none, and the
    // calendar is then found again by its identifier only. A colour read back must still be the one set.
    const std::optional<HearingCalendarColor> createdColor = HearingCalendarColor::fromColor(created->color);
    if (!created->allowsContentModifications || (createdColor && !createdColor->matches(color)))
        throw HearingCalendarServiceError(Case::verificationFailed, QStringLiteral("新建日历的账户、写入权限或颜色不正确"));
    // Overwrites the first record with what the server returned. If it kept no colour, the
    // requested colour is removed from the settings, so a later search by colour cannot rest on a
    // value the server never held.
    QCoro::Task<> rememberingCreated = rememberManagedCalendar(*created, createdColor);
    co_await m_tasks.bound(std::move(rememberingCreated));
    co_return *created;
}

QCoro::Task<std::optional<CalDAVSource>> LiveHearingCalendarService::iCloudSource(QList<CalDAVCalendar> calendars)
{
    // The account is chosen in three steps: the single account that already holds a calendar of
    // this title, then the account of the default calendar, then the only qualifying account there
    // is.
    QList<CalDAVSource> grouped;
    for (const CalDAVCalendar &calendar : calendars) {
        if (!calendar.source || !isQualifyingICloudSource(*calendar.source))
            continue;
        // Groups by identifier, so the size counts accounts and not calendars. Three calendars in
        // one account and one in another give 2, which settles nothing, and the next step decides.
        const auto same = std::find_if(grouped.begin(), grouped.end(), [&](const CalDAVSource &source) {
            return source.identifier == calendar.source->identifier;
        });
        if (same != grouped.end())
            *same = *calendar.source;
        else
            grouped.append(*calendar.source);
    }
    if (grouped.size() == 1)
        co_return grouped.first();

    std::optional<CalDAVCalendar> defaultCalendar;
    QList<CalDAVSource> sources;
    std::optional<HearingCalendarServiceError> failure;
    try {
        // Both answers are fetched before either is used, so a failure to list the sources ends
        // the call even when the default calendar would have been enough.
        defaultCalendar = co_await m_tasks.bound(m_eventStore->defaultCalendarForNewEvents());
        sources = co_await m_tasks.bound(m_eventStore->sources());
    } catch (const CalendarStoreError &error) {
        failure = serviceError(error, Case::calendarCreationFailed);
    }
    if (failure)
        throw *failure;
    if (defaultCalendar && defaultCalendar->source && isQualifyingICloudSource(*defaultCalendar->source))
        co_return defaultCalendar->source;
    QList<CalDAVSource> qualifying;
    std::copy_if(sources.begin(), sources.end(), std::back_inserter(qualifying), isQualifyingICloudSource);
    // With two or more qualifying accounts there is no ground for choosing one. The empty result
    // makes createCalendar throw iCloudAccountUnavailable.
    if (qualifying.size() == 1)
        co_return qualifying.first();
    co_return std::nullopt;
}

QCoro::Task<std::optional<CalDAVEvent>> LiveHearingCalendarService::findExistingEvent(QString title, QDateTime startAt,
                                                                                       CalDAVCalendar calendar)
{
    // Only the target calendar, and only a 240-second window around the start.
    const QList<CalDAVCalendar> searched {calendar};
    // The query is wider than the match. For a start of 09:00:00 it covers 08:58:00 to 09:02:00,
    // but an event starting at 09:01:00 is still passed over by the one-second test below.
    const QDateTime windowStart = startAt.addSecs(-120);
    const QDateTime windowEnd = startAt.addSecs(120);
    QList<CalDAVEvent> events;
    std::optional<HearingCalendarServiceError> failure;
    try {
        events = co_await m_tasks.bound(m_eventStore->events(windowStart, windowEnd, searched));
    } catch (const CalendarStoreError &error) {
        failure = serviceError(error, Case::saveFailed);
    }
    if (failure)
        throw *failure;
    for (const CalDAVEvent &event : events) {
        // The title must be equal to the character, and an all-day event is never taken over. The
        // first match wins if the calendar holds several.
        if (event.title == title && !event.isAllDay && event.startAt && withinOneSecond(*event.startAt, startAt))
            co_return event;
    }
    co_return std::nullopt;
}

bool LiveHearingCalendarService::isQualifyingICloudSource(const CalDAVSource &source)
{
    // The connected account stands where the iCloud account would, whatever its server.
    return source.sourceType == CalDAVSourceType::calDAV && !source.isDelegate;
}

bool LiveHearingCalendarService::isManagedICloudCalendar(const CalDAVCalendar &calendar) const
{
    // The title comparison is exact and case-sensitive. A calendar without a source fails, because
    // its account cannot be judged.
    return calendar.title == m_targetCalendarName && calendar.source && isQualifyingICloudSource(*calendar.source);
}

HearingCalendarWriteResult LiveHearingCalendarService::verifySavedEvent(const CalDAVEvent &event,
                                                                        const HearingCalendarPayload &payload,
                                                                        const CalDAVCalendar &target, bool existed) const
{
    // An event read back without its calendar, account or start cannot prove the write.
    if (!event.calendar || !event.calendar->source || !event.startAt)
        throw HearingCalendarServiceError(Case::readBackFailed);
    const CalDAVCalendar &calendar = *event.calendar;
    // The identifier alone is not enough: a calendar renamed between the save and the read-back
    // fails here too.
    if (calendar.identifier != target.identifier || calendar.title != m_targetCalendarName
        || !isQualifyingICloudSource(*calendar.source))
        throw HearingCalendarServiceError(Case::verificationFailed, calendarMismatch);
    if (!event.title || *event.title != payload.title)
        throw HearingCalendarServiceError(Case::verificationFailed, QStringLiteral("标题不一致"));
    if (!withinOneSecond(*event.startAt, payload.startAt))
        throw HearingCalendarServiceError(Case::verificationFailed, QStringLiteral("开庭时间不一致"));
    // A missing location and an empty one count as the same, matching the way write sends an empty
    // location.
    const QString location = event.location.value_or(QString());
    if (location != payload.location)
        throw HearingCalendarServiceError(Case::verificationFailed, QStringLiteral("开庭地点不一致"));
    // Order does not matter, but the number of alarms does: a missing, extra or repeated offset
    // makes the lists differ. The values are compared exactly, with no tolerance.
    const QList<double> offsets = sorted(event.alarmOffsets);
    if (offsets != sorted(m_requiredAlarmOffsets))
        throw HearingCalendarServiceError(Case::verificationFailed, QStringLiteral("提醒时间不完整"));
    if (!event.identifier)
        throw HearingCalendarServiceError(Case::readBackFailed);
    // Apart from the outcome, the values come from the event and calendar read back and not from
    // the payload. The start can therefore differ from the requested one by less than a second,
    // and the offsets are in ascending order.
    return HearingCalendarWriteResult {
        .outcome = existed ? HearingCalendarWriteResult::Outcome::alreadyExists : HearingCalendarWriteResult::Outcome::created,
        .eventIdentifier = *event.identifier,
        .calendarName = calendar.title,
        .calendarSource = calendar.source->title,
        .title = *event.title,
        .startAt = *event.startAt,
        .location = location,
        .alarmOffsets = offsets,
    };
}

std::optional<HearingCalendarColor> LiveHearingCalendarService::rememberedCalendarColor() const
{
    // The colour is stored as a list of red, green, blue and alpha, in the order
    // rememberManagedCalendar writes them. A missing key, another length or a part that is not a
    // number all count as no colour.
    const QVariant stored = m_userDefaults->value(colorKey());
    if (!stored.canConvert<QVariantList>())
        return std::nullopt;
    const QVariantList components = stored.toList();
    if (components.size() != 4)
        return std::nullopt;
    double values[4] = {};
    for (int index = 0; index < 4; ++index) {
        bool ok = false;
        // Some QSettings formats hand numbers back as strings, so each part is converted and
        // checked instead of being read as a double directly.
        values[index] = components.at(index).toDouble(&ok);
        if (!ok)
            return std::nullopt;
    }
    return HearingCalendarColor {.red = values[0], .green = values[1], .blue = values[2], .alpha = values[3]};
}

QCoro::Task<std::optional<QString>> LiveHearingCalendarService::rememberedCalendarIdentifier(QList<CalDAVCalendar> candidates)
{
    // A key that was never written reads as an empty string, which leads straight to the recovery
    // below.
    const QString identifier = m_userDefaults->value(identifierKey()).toString();
    if (!identifier.isEmpty()) {
        for (const CalDAVCalendar &candidate : candidates) {
            if (candidate.identifier == identifier && candidate.allowsContentModifications)
                co_return identifier;
        }
    }

    // The remembered calendar is gone or read-only: recover it by its account and colour.
    const std::optional<HearingCalendarColor> color = rememberedCalendarColor();
    // Recovery needs the colour and both account values. A calendar remembered without a colour
    // therefore cannot be recovered this way.
    if (!color || !m_userDefaults->contains(sourceIdentifierKey()) || !m_userDefaults->contains(sourceTitleKey()))
        co_return std::nullopt;
    const QString sourceIdentifier = m_userDefaults->value(sourceIdentifierKey()).toString();
    const QString sourceTitle = m_userDefaults->value(sourceTitleKey()).toString();
    std::optional<CalDAVCalendar> match;
    int matches = 0;
    for (const CalDAVCalendar &candidate : candidates) {
        if (!candidate.allowsContentModifications || !candidate.source)
            continue;
        // Either the identifier or the title is enough, so an account that now has a new
        // identifier but the same title is still recognised. The colour then has to match as well.
        if (candidate.source->identifier != sourceIdentifier && candidate.source->title != sourceTitle)
            continue;
        const std::optional<HearingCalendarColor> candidateColor = HearingCalendarColor::fromColor(candidate.color);
        if (!candidateColor || !candidateColor->matches(*color))
            continue;
        match = candidate;
        ++matches;
    }
    // Two calendars of the same colour in the account are as useless as none: neither can be shown
    // to be the remembered one, so nothing is adopted.
    if (matches != 1)
        co_return std::nullopt;
    // Stores the new identifier, so the next call succeeds in the direct lookup above. The colour
    // can be dereferenced because the loop accepted this candidate only after converting the same
    // colour.
    QCoro::Task<> remembering = rememberManagedCalendar(*match, *HearingCalendarColor::fromColor(match->color));
    co_await m_tasks.bound(std::move(remembering));
    co_return match->identifier;
}

QCoro::Task<> LiveHearingCalendarService::rememberManagedCalendar(CalDAVCalendar calendar,
                                                                 std::optional<HearingCalendarColor> color)
{
    // Without an account the record would be incomplete, so nothing is written and an earlier
    // record stays as it is.
    if (!calendar.source)
        co_return;
    const QString identifier = calendar.identifier;
    const QString sourceIdentifier = calendar.source->identifier;
    const QString sourceTitle = calendar.source->title;
    // An invalid QVariant stands for no colour and tells the writer below to remove the key.
    const QVariant colorValue = color ? QVariant(QVariantList {color->red, color->green, color->blue, color->alpha}) : QVariant();
    // The keys and values are computed here and captured by copy, so the writer does not reach
    // back into this object while it runs on another thread.
    QCoro::Task<> writing = SettingsWriter::write(
        *m_userDefaults, [identifierKey = identifierKey(), colorKey = colorKey(),
                          sourceIdentifierKey = sourceIdentifierKey(), sourceTitleKey = sourceTitleKey(), identifier,
                          colorValue, sourceIdentifier, sourceTitle](QSettings &settings) {
            // All four keys are updated in one pass. An identifier left beside another calendar's
            // colour or account would let the recovery adopt the wrong calendar.
            settings.setValue(identifierKey, identifier);
            // Without a colour no other calendar can be taken for this one by its colour.
            if (colorValue.isValid())
                settings.setValue(colorKey, colorValue);
            else
                settings.remove(colorKey);
            settings.setValue(sourceIdentifierKey, sourceIdentifier);
            settings.setValue(sourceTitleKey, sourceTitle);
        });
    co_await writing;
}
