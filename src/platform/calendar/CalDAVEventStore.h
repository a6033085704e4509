#pragma once

#include "platform/calendar/CalDAVAccount.h"
#include "platform/calendar/CalDAVCalendar.h"
#include "platform/calendar/CalDAVEvent.h"
#include "platform/calendar/CalDAVSource.h"
#include "platform/calendar/CalDAVStoreOptions.h"
#include "platform/calendar/CalendarAuthorizationStatus.h"
#include "platform/core/TaskScope.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class CalDAVConnection;
class CalendarAccountPrompting;
class CalendarCredentialStoring;
class QWidget;

// The calendar store: one CalDAV account (by default iCloud's), its calendars and events. Every call
// runs on the main thread and throws CalendarStoreError.
class CalDAVEventStore
{
public:
    // `prompt` may be empty for a store that never asks for access.
    CalDAVEventStore(std::shared_ptr<CalendarCredentialStoring> credentials,
                     std::shared_ptr<CalendarAccountPrompting> prompt, CalDAVStoreOptions options = {});
    ~CalDAVEventStore();
    CalDAVEventStore(const CalDAVEventStore &) = delete;
    CalDAVEventStore &operator=(const CalDAVEventStore &) = delete;

    // As last established; reads no network.
    CalendarAuthorizationStatus authorizationStatus() const;
    // Asks for the account only while nothing is decided; a declined prompt is remembered. Returns
    // whether full access holds. A wrong password throws CalendarStoreError (credentialsRejected) and
    // decides nothing, so the next request asks again; an unreachable server throws too.
    QCoro::Task<bool> requestFullAccessToEvents();
    // Forgets a refusal and the remembered authorisation, then asks for the account again.
    QCoro::Task<bool> reconnect();
    // Signs in afresh with the remembered account and lists its calendars, so a changed password or
    // a removed calendar shows now; returns the authorisation reached.
    QCoro::Task<CalendarAuthorizationStatus> recheck();
    // Forgets the account and removes its password from the keyring.
    QCoro::Task<> signOut();
    // The remembered account's server; none without an account.
    std::optional<QUrl> accountServerURL() const;
    // Where the account dialog opens over; none: a window of its own.
    void setPromptParent(QWidget *parent);

    QCoro::Task<QList<CalDAVSource>> sources();
    // The calendars that can hold events, in the server's order.
    QCoro::Task<QList<CalDAVCalendar>> calendars();
    // The first writable event calendar.
    QCoro::Task<std::optional<CalDAVCalendar>> defaultCalendarForNewEvents();
    QCoro::Task<std::optional<CalDAVCalendar>> calendarWithIdentifier(QString identifier);
    // Creates an event calendar in the account and returns its identifier.
    QCoro::Task<QString> createCalendar(QString title, CalDAVSource source, QColor color);

    // Creates the event when it has no identifier, else replaces it only if it is unchanged on the
    // server since it was read. Returns the event as stored, with its identifier.
    QCoro::Task<CalDAVEvent> saveEvent(CalDAVEvent event);
    // Events overlapping [start, end) in the given calendars, in the server's order.
    QCoro::Task<QList<CalDAVEvent>> events(QDateTime start, QDateTime end, QList<CalDAVCalendar> calendars);
    QCoro::Task<std::optional<CalDAVEvent>> eventWithIdentifier(QString identifier);

    // "#RRGGBBAA", the form of the calendar-color property; reading also takes "#RRGGBB".
    static QString colorText(const QColor &color);
    static std::optional<QColor> colorFromText(const QString &text);

private:
    struct Session;

    // The signed-in session; each call keeps its own reference, so a session replaced meanwhile
    // stays alive until the calls using it are done.
    QCoro::Task<std::shared_ptr<Session>> session();
    QCoro::Task<std::shared_ptr<Session>> signIn(CalDAVAccount account);
    // The access request, shared by every caller while it asks; `afresh` first forgets a refusal and the
    // authorisation reached, as reconnect() does when no request is under way.
    QCoro::Task<bool> requestAccess(bool afresh);
    QCoro::Task<bool> askForAccess();
    std::shared_ptr<Session> newSession(const CalDAVAccount &account) const;
    QCoro::Task<QList<CalDAVCalendar>> propfindCalendars(std::shared_ptr<Session> session, QUrl url, QByteArray depth);
    CalDAVSource sourceFor(const Session &session) const;
    static QString credentialKey(const CalDAVAccount &account);

    std::shared_ptr<CalendarCredentialStoring> m_credentials;
    std::shared_ptr<CalendarAccountPrompting> m_prompt;
    CalDAVStoreOptions m_options;
    std::shared_ptr<QSettings> m_settings;
    std::shared_ptr<Session> m_session;
    // The answer of the access request under way; a second request waits for it.
    std::optional<QFuture<bool>> m_pendingAccess;
    // Last: calls under way when the object goes end without coming back into it.
    TaskScope m_tasks;
};
