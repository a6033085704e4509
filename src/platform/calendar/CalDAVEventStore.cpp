/*
 * Serves the calendars and events of one CalDAV account by turning store calls into PROPFIND,
 * MKCALENDAR, REPORT, PUT and GET requests. Calls for data begin with session(), which reuses the
 * cached sign-in or makes a new one from the stored password without asking the user; the prompt
 * is reached through requestAccess(). The account and its authorisation status live in the
 * settings and the password in the credential store, and the order in which sign-in and sign-out
 * write them matters. An answer with an unexpected status ends as a CalendarStoreError.
 */
#include "CalDAVEventStore.h"

#include "platform/calendar/CalDAVConnection.h"
#include "platform/calendar/CalendarAccountName.h"
#include "platform/calendar/CalendarAccountPrompting.h"
#include "platform/calendar/CalendarAccountSettings.h"
#include "platform/calendar/CalendarCredentialStoring.h"
#include "platform/calendar/CalendarStoreError.h"
#include "platform/calendar/DAVMultistatus.h"
#include "platform/calendar/ICalendarEventCodec.h"

#include <QCoroFuture>
#include <QPromise>
#include <QUuid>
#include <QXmlStreamWriter>

// One completed sign-in. It is shared by pointer, so a call suspended on a request keeps its
// connection alive even if m_session is reset meanwhile.
struct CalDAVEventStore::Session {
    std::unique_ptr<CalDAVConnection> connection;
    CalDAVAccount account; // without its password
    QUrl principal;
    QUrl home;
    CalendarAuthorizationStatus status = CalendarAuthorizationStatus::notDetermined;
};

namespace {

const QString &dav = DAVMultistatus::davNamespace;
const QString &calDAV = DAVMultistatus::calDAVNamespace;
const QString &apple = DAVMultistatus::appleNamespace;

const QByteArray xmlContentType = "application/xml; charset=utf-8";

// The encoded form of a URL is plain ASCII, so Latin-1 loses nothing. Identifiers are compared as
// text, so this function and urlOf() must stay a matching pair.
QString identifierOf(const QUrl &url)
{
    return QString::fromLatin1(url.toEncoded());
}

QUrl urlOf(const QString &identifier)
{
    // Strict parsing makes a malformed identifier an invalid URL instead of repairing it, and
    // isTrusted() then turns it down.
    return QUrl::fromEncoded(identifier.toLatin1(), QUrl::StrictMode);
}

// For callers that have already judged the status unacceptable: 404 becomes notFound with the URL,
// any other status serverRefused with its number.
[[noreturn]] void throwRefused(const CalDAVReply &reply)
{
    if (reply.statusCode == 404)
        throw CalendarStoreError(CalendarStoreError::Case::notFound, identifierOf(reply.url));
    throw CalendarStoreError(CalendarStoreError::Case::serverRefused, QStringLiteral("HTTP %1").arg(reply.statusCode));
}

QList<DAVResponse> multistatusOf(const CalDAVReply &reply)
{
    // WebDAV sends a multistatus body with status 207, so even a 200 counts as refused here.
    if (reply.statusCode != 207)
        throwRefused(reply);
    std::optional<QList<DAVResponse>> responses = DAVMultistatus::parse(reply.body);
    if (!responses)
        throw CalendarStoreError(CalendarStoreError::Case::invalidResponse, identifierOf(reply.url));
    return *responses;
}

QByteArray propfindBody(const QList<std::pair<QString, QString>> &properties)
{
    QByteArray body;
    QXmlStreamWriter writer(&body);
    writer.writeStartDocument();
    // Declared before the root element, the three prefixes land on it and the properties can be
    // written by namespace alone. Otherwise the writer would make up prefixes of its own.
    writer.writeNamespace(dav, QStringLiteral("d"));
    writer.writeNamespace(calDAV, QStringLiteral("c"));
    writer.writeNamespace(apple, QStringLiteral("a"));
    writer.writeStartElement(dav, QStringLiteral("propfind"));
    writer.writeStartElement(dav, QStringLiteral("prop"));
    // The pair of the DAV namespace and "displayname" becomes <d:displayname/>: an empty element
    // asks for the value.
    for (const auto &[ns, name] : properties)
        writer.writeEmptyElement(ns, name);
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();
    return body;
}

// The first href inside a property of the first response that has it.
std::optional<QUrl> hrefProperty(const QList<DAVResponse> &responses, const QUrl &base, const QString &ns,
                                 const QString &name)
{
    for (const DAVResponse &response : responses) {
        const DAVElement *property = response.property(ns, name);
        const DAVElement *href = property ? property->child(dav, QStringLiteral("href")) : nullptr;
        // An empty href is passed over and the search goes on with the next response. The base
        // must be the address that answered, since servers often send a bare path such as
        // /123/principal/.
        if (href && !href->text.trimmed().isEmpty())
            return base.resolved(QUrl::fromEncoded(href->text.trimmed().toUtf8()));
    }
    return std::nullopt;
}

// The rights on a collection, reduced to the two this store asks about. Both stay false when the
// server does not report them.
struct Privileges {
    bool read = false;
    bool write = false;
};

Privileges privilegesOf(const DAVElement *privilegeSet)
{
    Privileges privileges;
    if (!privilegeSet)
        return privileges;
    // The set nests twice: each child is a privilege element, and its own children name the rights
    // granted.
    for (const DAVElement &privilege : privilegeSet->children) {
        for (const DAVElement &granted : privilege.children) {
            if (granted.namespaceURI != dav)
                continue;
            if (granted.name == QLatin1String("all")) {
                privileges.read = privileges.write = true;
            } else if (granted.name == QLatin1String("read")) {
                privileges.read = true;
            } else if (granted.name == QLatin1String("write") || granted.name == QLatin1String("write-content")) {
                // Either right counts as write and neither implies read, so a set that holds write
                // alone leads to write-only access.
                privileges.write = true;
            }
        }
    }
    return privileges;
}

bool holdsEvents(const DAVResponse &response)
{
    // A listing at depth 1 also contains the home collection itself, which this check leaves out
    // unless it is a calendar too.
    const DAVElement *type = response.property(dav, QStringLiteral("resourcetype"));
    if (!type || !type->child(calDAV, QStringLiteral("calendar")))
        return false;
    const DAVElement *components = response.property(calDAV, QStringLiteral("supported-calendar-component-set"));
    // A server that names no component types is taken to accept events. One that names only VTODO,
    // a task list, falls through to false below.
    if (!components || components->children.isEmpty())
        return true;
    for (const DAVElement &component : components->children) {
        if (component.is(calDAV, QStringLiteral("comp"))
            && component.attributes.value(QStringLiteral("name")).compare(QLatin1String("VEVENT"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Depth 0 asks about the URL itself, depth 1 about its direct members as well.
QList<CalDAVConnection::Header> propfindHeaders(const QByteArray &depth)
{
    return {{QByteArray("Depth"), depth}, {QByteArray("Content-Type"), xmlContentType}};
}

Privileges homePrivileges(const QList<DAVResponse> &responses)
{
    // The request was made at depth 0, so the first response describes the home. An empty
    // multistatus grants nothing, which signIn() turns into restricted.
    if (responses.isEmpty())
        return {};
    return privilegesOf(responses.first().property(dav, QStringLiteral("current-user-privilege-set")));
}

QUrl collectionOf(const QUrl &resource)
{
    // Resolving "." drops the last path segment but keeps the slash: /cal/work/a.ics gives
    // /cal/work/.
    return resource.resolved(QUrl(QStringLiteral(".")));
}

QString utcStamp(const QDateTime &date)
{
    // The compact UTC form that a CalDAV time range takes: 09:30 at UTC+8 ends in T013000Z.
    return date.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

} // namespace

// m_settings is built from m_options, not from the parameter that was moved away, so m_options
// must stay declared before it in the class.
CalDAVEventStore::CalDAVEventStore(std::shared_ptr<CalendarCredentialStoring> credentials,
                                   std::shared_ptr<CalendarAccountPrompting> prompt, CalDAVStoreOptions options)
    : m_credentials(std::move(credentials))
    , m_prompt(std::move(prompt))
    , m_options(std::move(options))
    , m_settings(m_options.settings ? m_options.settings : std::make_shared<QSettings>())
{
}

CalDAVEventStore::~CalDAVEventStore() = default;

CalendarAuthorizationStatus CalDAVEventStore::authorizationStatus() const
{
    // Read from the settings at every call rather than from the session, so a change written by
    // another store or by the rejection handler is seen.
    return CalendarAccountSettings(*m_settings).authorizationStatus();
}

QString CalDAVEventStore::credentialKey(const CalDAVAccount &account)
{
    // The host is lower-cased so that two spellings of a server find the same password. Scheme,
    // port and path are not part of the key, so accounts differing only in those share an entry.
    return account.userName + QLatin1Char('@') + QUrl(account.serverURL).host().toLower();
}

std::shared_ptr<CalDAVEventStore::Session> CalDAVEventStore::newSession(const CalDAVAccount &account) const
{
    auto session = std::make_shared<Session>();
    // The password goes to the connection alone; the copy kept for comparison in session() has
    // none.
    session->account = CalDAVAccount {.serverURL = account.serverURL, .userName = account.userName, .password = {}};
    session->connection = std::make_unique<CalDAVConnection>(QUrl(account.serverURL), account.userName,
                                                             account.password, m_options.timeoutMilliseconds);
    // Credentials that stopped working mean access must be asked for again; the refusal reaches the
    // caller once that is written.
    session->connection->setRejectionHandler([settings = m_settings] {
        return CalendarAccountSettings(*settings).forgetAuthorization();
    });
    return session;
}

// Walks the CalDAV discovery: server to principal, principal to calendar home, then the user's
// rights on that home. The result is not stored here; callers do that once it is complete, so a
// failed step leaves m_session as it was. A 401 still makes the connection's handler forget the
// authorisation.
QCoro::Task<std::shared_ptr<CalDAVEventStore::Session>> CalDAVEventStore::signIn(CalDAVAccount account)
{
    const QUrl server(account.serverURL);
    // Gives the refusal its own error. send() would also stop at such a URL, but with
    // untrustedLocation.
    if (!CalDAVConnection::isAcceptableServer(server))
        throw CalendarStoreError(CalendarStoreError::Case::insecureServer, account.serverURL);
    std::shared_ptr<Session> session = newSession(account);
    CalDAVConnection &connection = *session->connection;
    const QList<CalDAVConnection::Header> depthZero = propfindHeaders("0");

    const QByteArray principalBody = propfindBody({{dav, QStringLiteral("current-user-principal")}});
    const CalDAVReply principalReply =
        co_await m_tasks.bound(connection.send("PROPFIND", server, principalBody, depthZero));
    // Resolved against the reply's URL and not the server's, because a redirect may have led to
    // another host, to which a relative href then belongs.
    const std::optional<QUrl> principal = hrefProperty(multistatusOf(principalReply), principalReply.url, dav,
                                                       QStringLiteral("current-user-principal"));
    if (!principal)
        throw CalendarStoreError(CalendarStoreError::Case::invalidResponse, identifierOf(principalReply.url));

    const QByteArray homeBody = propfindBody({{calDAV, QStringLiteral("calendar-home-set")}});
    const CalDAVReply homeReply = co_await m_tasks.bound(connection.send("PROPFIND", *principal, homeBody, depthZero));
    const std::optional<QUrl> home = hrefProperty(multistatusOf(homeReply), homeReply.url, calDAV,
                                                  QStringLiteral("calendar-home-set"));
    if (!home)
        throw CalendarStoreError(CalendarStoreError::Case::invalidResponse, identifierOf(homeReply.url));

    const QByteArray privilegeBody = propfindBody({{dav, QStringLiteral("current-user-privilege-set")}});
    const CalDAVReply privilegeReply =
        co_await m_tasks.bound(connection.send("PROPFIND", *home, privilegeBody, depthZero));
    const Privileges privileges = homePrivileges(multistatusOf(privilegeReply));

    session->principal = *principal;
    session->home = *home;
    // Read and write give fullAccess and write alone gives writeOnly; read alone ends as
    // restricted, just like no right at all.
    if (privileges.read && privileges.write)
        session->status = CalendarAuthorizationStatus::fullAccess;
    else if (privileges.write)
        session->status = CalendarAuthorizationStatus::writeOnly;
    else
        session->status = CalendarAuthorizationStatus::restricted;
    co_return session;
}

QCoro::Task<bool> CalDAVEventStore::requestFullAccessToEvents()
{
    co_return co_await m_tasks.bound(requestAccess(false));
}

// Runs at most one access request at a time and hands its outcome, an answer or an exception, to
// all who asked meanwhile. With afresh set it clears the session, the refusal and the
// authorisation first, but a request that joins a running one skips that.
QCoro::Task<bool> CalDAVEventStore::requestAccess(bool afresh)
{
    if (m_pendingAccess && !m_pendingAccess->isFinished()) {
        // One dialog at a time: this request gets the answer of the one already asking.
        QFuture<bool> pending = *m_pendingAccess;
        // Waits on a copy of the future, because a later request may replace m_pendingAccess
        // before this one resumes.
        co_return co_await m_tasks.bound(pending);
    }
    auto promise = std::make_shared<QPromise<bool>>();
    // Set before the first co_await, so no other request can get in between the check above and
    // the prompt.
    m_pendingAccess = promise->future();
    promise->start();
    std::optional<bool> granted;
    std::exception_ptr failure;
    try {
        if (afresh) {
            // Asked for again: a refusal and the authorisation reached go first.
            m_session.reset();
            co_await m_tasks.bound(CalendarAccountSettings(*m_settings).forgetDeclined());
            co_await m_tasks.bound(CalendarAccountSettings(*m_settings).forgetAuthorization());
        }
        granted = co_await m_tasks.bound(askForAccess());
    } catch (...) {
        failure = std::current_exception();
    }
    // The exception goes to the waiting requests as well as to this caller. Without it they would
    // wait for a promise that never finishes.
    if (failure) {
        promise->setException(failure);
        promise->finish();
        std::rethrow_exception(failure);
    }
    promise->addResult(*granted);
    promise->finish();
    co_return *granted;
}

QCoro::Task<bool> CalDAVEventStore::reconnect()
{
    co_return co_await m_tasks.bound(requestAccess(true));
}

// Signs in anew with the stored password and does not prompt. Without an account, or with a status
// of denied or notDetermined, it returns the stored status and sends nothing.
QCoro::Task<CalendarAuthorizationStatus> CalDAVEventStore::recheck()
{
    m_session.reset();
    const CalendarAuthorizationStatus status = authorizationStatus();
    const std::optional<CalDAVAccount> remembered = CalendarAccountSettings(*m_settings).account();
    if (!remembered || status == CalendarAuthorizationStatus::denied
        || status == CalendarAuthorizationStatus::notDetermined)
        co_return status;
    std::optional<QString> password = co_await m_tasks.bound(m_credentials->readPassword(credentialKey(*remembered)));
    // Without a password the account cannot be checked, so its authorisation is given up and the
    // status is read back from the settings.
    if (!password) {
        co_await m_tasks.bound(CalendarAccountSettings(*m_settings).forgetAuthorization());
        co_return authorizationStatus();
    }
    CalDAVAccount account = *remembered;
    account.password = *password;
    // A refused password forgets the authorisation through the connection's handler, then throws.
    const std::shared_ptr<Session> session = co_await m_tasks.bound(signIn(account));
    co_await m_tasks.bound(CalendarAccountSettings(*m_settings).rememberAccount(account, session->status));
    m_session = session;
    // The list itself is dropped; the call matters for its errors. If it throws, the new session
    // and status have already been kept.
    co_await m_tasks.bound(propfindCalendars(session, session->home, "1"));
    co_return session->status;
}

QCoro::Task<> CalDAVEventStore::signOut()
{
    const CalendarAccountSettings accountSettings(*m_settings);
    const std::optional<CalDAVAccount> remembered = accountSettings.account();
    if (remembered) {
        // The authorisation goes before the password and the account after it, so an end at any step
        // leaves either the account with its password or an account no longer called authorised, whose
        // remembered name still finds its password.
        const CalendarAuthorizationStatus status = accountSettings.authorizationStatus();
        // Remembered because the first step below wipes the status; it is needed again if the
        // password cannot be removed.
        const bool authorized =
            status != CalendarAuthorizationStatus::notDetermined && status != CalendarAuthorizationStatus::denied;
        if (authorized)
            co_await m_tasks.bound(accountSettings.forgetAuthorization());
        std::exception_ptr failure;
        try {
            co_await m_tasks.bound(m_credentials->removePassword(credentialKey(*remembered)));
        } catch (...) {
            // A coroutine may not co_await inside a catch handler, so the exception is carried out
            // of it before the settings are restored.
            failure = std::current_exception();
        }
        if (failure) {
            // The password stays, so the account stays as it was.
            if (authorized)
                co_await m_tasks.bound(accountSettings.rememberAccount(*remembered, status));
            std::rethrow_exception(failure);
        }
    }
    // Reached when no account was remembered or when removePassword() did not throw. The cached
    // session goes last, so an exception above leaves it in place.
    co_await m_tasks.bound(accountSettings.forgetAccount());
    m_session.reset();
}

std::optional<QUrl> CalDAVEventStore::accountServerURL() const
{
    const std::optional<CalDAVAccount> remembered = CalendarAccountSettings(*m_settings).account();
    if (!remembered)
        return std::nullopt;
    return QUrl(remembered->serverURL);
}

void CalDAVEventStore::setPromptParent(QWidget *parent)
{
    if (m_prompt)
        m_prompt->setParentWindow(parent);
}

// Answers from the stored status where it can: denied is false and fullAccess is true, without a
// request or a look at the password. A writeOnly or restricted account signs in again with its
// stored password, and whoever is left is prompted.
QCoro::Task<bool> CalDAVEventStore::askForAccess()
{
    CalendarAccountSettings accountSettings(*m_settings);
    const CalendarAuthorizationStatus status = accountSettings.authorizationStatus();
    if (status == CalendarAuthorizationStatus::denied)
        co_return false;
    if (status == CalendarAuthorizationStatus::fullAccess)
        co_return true;

    std::optional<CalDAVAccount> account;
    const std::optional<CalDAVAccount> remembered = accountSettings.account();
    if (status != CalendarAuthorizationStatus::notDetermined && remembered) {
        // A limited account is checked again without asking; the server may have changed its rights.
        const std::optional<QString> password =
            co_await m_tasks.bound(m_credentials->readPassword(credentialKey(*remembered)));
        // When no password is found, the account stays empty and the prompt follows, with the
        // remembered account as its suggestion.
        if (password) {
            account = remembered;
            account->password = *password;
        }
    }
    if (!account) {
        if (!m_prompt)
            co_return false;
        const CalDAVAccount suggested = remembered.value_or(
            CalDAVAccount {.serverURL = m_options.defaultServerURL, .userName = {}, .password = {}});
        account = co_await m_tasks.bound(m_prompt->promptForAccount(suggested));
        // Closing the prompt is recorded as a refusal. An account with an empty name or password
        // also answers false, further down, but leaves no such record.
        if (!account) {
            co_await m_tasks.bound(CalendarAccountSettings(*m_settings).rememberDeclined());
            co_return false;
        }
        // Trimmed before the credential key is made from them, or a stray space would file the
        // password under another name. The password is left as typed, since spaces can belong to
        // it.
        account->serverURL = account->serverURL.trimmed();
        account->userName = account->userName.trimmed();
        if (account->userName.isEmpty() || account->password.isEmpty())
            co_return false;
    }

    // A refused password (credentialsRejected) goes to the caller, which names it.
    const std::shared_ptr<Session> session = co_await m_tasks.bound(signIn(*account));
    // Nothing is remembered unless the keyring took the password.
    co_await m_tasks.bound(m_credentials->storePassword(credentialKey(*account), account->password));
    co_await m_tasks.bound(CalendarAccountSettings(*m_settings).rememberAccount(*account, session->status));
    m_session = session;
    // An account with lesser rights is remembered and its session kept, yet the answer is false,
    // because full access was asked for.
    co_return session->status == CalendarAuthorizationStatus::fullAccess;
}

// Gives the cached session, or signs in with the remembered account and its stored password. It
// does not prompt: whatever is lacking ends in notSignedIn, and the user has to go through
// requestAccess().
QCoro::Task<std::shared_ptr<CalDAVEventStore::Session>> CalDAVEventStore::session()
{
    const CalendarAuthorizationStatus status = authorizationStatus();
    // A restricted account is turned away here although it is remembered, since it lacks the right
    // to write.
    if (status != CalendarAuthorizationStatus::fullAccess && status != CalendarAuthorizationStatus::writeOnly) {
        m_session.reset();
        throw CalendarStoreError(CalendarStoreError::Case::notSignedIn);
    }
    const std::optional<CalDAVAccount> remembered = CalendarAccountSettings(*m_settings).account();
    // Another store of the process may have signed in with another account meanwhile.
    if (m_session && (!remembered || remembered->serverURL != m_session->account.serverURL
                      || remembered->userName != m_session->account.userName))
        m_session.reset();
    if (m_session) {
        // A copy: QCoro moves from an lvalue given to co_return, which would drop the cached session.
        const auto session = m_session;
        co_return session;
    }
    std::optional<CalDAVAccount> account = CalendarAccountSettings(*m_settings).account();
    if (!account)
        throw CalendarStoreError(CalendarStoreError::Case::notSignedIn);
    const std::optional<QString> password = co_await m_tasks.bound(m_credentials->readPassword(credentialKey(*account)));
    if (!password)
        throw CalendarStoreError(CalendarStoreError::Case::notSignedIn);
    account->password = *password;
    std::shared_ptr<Session> session = co_await m_tasks.bound(signIn(*account));
    // Written back because the server may have changed the account's rights since they were last
    // stored.
    co_await m_tasks.bound(CalendarAccountSettings(*m_settings).rememberAccount(*account, session->status));
    m_session = session;
    // Moving from this local is fine where the cached one needed a copy: m_session holds a
    // reference of its own.
    co_return session;
}

// One account is one source, named by its principal's URL. createCalendar() compares the source it
// is given with this one.
CalDAVSource CalDAVEventStore::sourceFor(const Session &session) const
{
    return CalDAVSource {
        .identifier = identifierOf(session.principal),
        .title = CalendarAccountName::of(QUrl(session.account.serverURL), m_options.iCloudDomain),
        .sourceType = CalDAVSourceType::calDAV,
        .isDelegate = false,
    };
}

QCoro::Task<QList<CalDAVSource>> CalDAVEventStore::sources()
{
    const std::shared_ptr<Session> current = co_await m_tasks.bound(session());
    co_return QList<CalDAVSource> {sourceFor(*current)};
}

// Serves both the listing and the single look-up: depth 1 on the home lists its members, depth 0
// on a calendar's URL asks about that one alone. A 404 gives an empty list rather than an error,
// so an unknown identifier ends as nullopt in calendarWithIdentifier().
QCoro::Task<QList<CalDAVCalendar>> CalDAVEventStore::propfindCalendars(std::shared_ptr<Session> current, QUrl url,
                                                                      QByteArray depth)
{
    const QByteArray body = propfindBody(QList<std::pair<QString, QString>> {
        {dav, QStringLiteral("displayname")},
        {dav, QStringLiteral("resourcetype")},
        {dav, QStringLiteral("current-user-privilege-set")},
        {apple, QStringLiteral("calendar-color")},
        {calDAV, QStringLiteral("supported-calendar-component-set")},
    });
    const QList<CalDAVConnection::Header> headers = propfindHeaders(depth);
    const CalDAVReply reply = co_await m_tasks.bound(current->connection->send("PROPFIND", url, body, headers));
    if (reply.statusCode == 404)
        co_return QList<CalDAVCalendar> {};
    const CalDAVSource source = sourceFor(*current);
    QList<CalDAVCalendar> calendars;
    for (const DAVResponse &response : multistatusOf(reply)) {
        if (!holdsEvents(response))
            continue;
        // A bare path such as /cal/work/ becomes the full URL that identifies the calendar and to
        // which later requests go.
        const QUrl collection = reply.url.resolved(QUrl::fromEncoded(response.href.toUtf8()));
        const DAVElement *name = response.property(dav, QStringLiteral("displayname"));
        const DAVElement *color = response.property(apple, QStringLiteral("calendar-color"));
        // Missing properties do not drop a calendar: without a name the title is empty, without a
        // readable colour there is none, and without reported privileges it counts as read-only.
        calendars.append(CalDAVCalendar {
            .identifier = identifierOf(collection),
            .title = name ? name->text : QString(),
            .color = color ? colorFromText(color->text) : std::nullopt,
            .allowsContentModifications
            = privilegesOf(response.property(dav, QStringLiteral("current-user-privilege-set"))).write,
            .source = source,
        });
    }
    co_return calendars;
}

QCoro::Task<QList<CalDAVCalendar>> CalDAVEventStore::calendars()
{
    std::shared_ptr<Session> current = co_await m_tasks.bound(session());
    // Copied out beforehand, because the session is moved into the call below and the order in
    // which arguments are evaluated is not fixed.
    const QUrl home = current->home;
    co_return co_await m_tasks.bound(propfindCalendars(std::move(current), home, "1"));
}

QCoro::Task<std::optional<CalDAVCalendar>> CalDAVEventStore::defaultCalendarForNewEvents()
{
    const QList<CalDAVCalendar> all = co_await m_tasks.bound(calendars());
    // The server's order decides: the first calendar that may be changed is the default.
    for (const CalDAVCalendar &calendar : all) {
        if (calendar.allowsContentModifications)
            co_return calendar;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<CalDAVCalendar>> CalDAVEventStore::calendarWithIdentifier(QString identifier)
{
    std::shared_ptr<Session> current = co_await m_tasks.bound(session());
    const QUrl url = urlOf(identifier);
    // An identifier from another account gives nullopt here, where send() would throw.
    if (!current->connection->isTrusted(url))
        co_return std::nullopt;
    const QList<CalDAVCalendar> found = co_await m_tasks.bound(propfindCalendars(std::move(current), url, "0"));
    for (const CalDAVCalendar &calendar : found) {
        // The server may answer under another spelling of the URL, for instance after a redirect.
        // Only an exact match counts, so the caller does not receive a calendar under an
        // identifier it did not ask for.
        if (calendar.identifier == identifier)
            co_return calendar;
    }
    co_return std::nullopt;
}

QCoro::Task<QString> CalDAVEventStore::createCalendar(QString title, CalDAVSource source, QColor color)
{
    const std::shared_ptr<Session> current = co_await m_tasks.bound(session());
    // A source kept from an earlier account is turned down before anything is created on the
    // server.
    if (source != sourceFor(*current))
        throw CalendarStoreError(CalendarStoreError::Case::notFound, source.identifier);
    // With MKCALENDAR the client picks the URL. A fresh UUID keeps two calendars of the same title
    // apart, and the slash marks a collection.
    const QUrl url = current->home.resolved(QUrl(QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('/')));

    QByteArray body;
    QXmlStreamWriter writer(&body);
    writer.writeStartDocument();
    writer.writeNamespace(dav, QStringLiteral("d"));
    writer.writeNamespace(calDAV, QStringLiteral("c"));
    writer.writeNamespace(apple, QStringLiteral("a"));
    writer.writeStartElement(calDAV, QStringLiteral("mkcalendar"));
    writer.writeStartElement(dav, QStringLiteral("set"));
    writer.writeStartElement(dav, QStringLiteral("prop"));
    writer.writeTextElement(dav, QStringLiteral("displayname"), title);
    writer.writeTextElement(apple, QStringLiteral("calendar-color"), colorText(color));
    // Limits the calendar to events, which is also what holdsEvents() looks for when it is listed
    // later.
    writer.writeStartElement(calDAV, QStringLiteral("supported-calendar-component-set"));
    writer.writeEmptyElement(calDAV, QStringLiteral("comp"));
    // Still belongs to the empty comp element, as the writer keeps its tag open for attributes
    // until the next element is written or ended.
    writer.writeAttribute(QStringLiteral("name"), QStringLiteral("VEVENT"));
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();

    const QList<CalDAVConnection::Header> headers {{QByteArray("Content-Type"), xmlContentType}};
    const CalDAVReply reply = co_await m_tasks.bound(current->connection->send("MKCALENDAR", url, body, headers));
    // 201 is the status for a collection that was created; any other, even another 2xx, counts as
    // a failure.
    if (reply.statusCode != 201)
        throwRefused(reply);
    co_return identifierOf(url);
}

// Creates or updates an event with a single PUT, depending on whether it already has an
// identifier. The returned copy carries the identifier, the new entity tag and the bytes sent, so
// it and not the argument is the one to save next.
QCoro::Task<CalDAVEvent> CalDAVEventStore::saveEvent(CalDAVEvent event)
{
    const std::shared_ptr<Session> current = co_await m_tasks.bound(session());
    if (!event.calendar)
        throw CalendarStoreError(CalendarStoreError::Case::notFound, QString());
    const QUrl calendarURL = urlOf(event.calendar->identifier);
    QUrl url;
    QList<CalDAVConnection::Header> headers {{QByteArray("Content-Type"), QByteArray("text/calendar; charset=utf-8")}};
    if (event.identifier) {
        url = urlOf(*event.identifier);
        // Moving an event between calendars is not something this layer does.
        if (collectionOf(url) != calendarURL)
            throw CalendarStoreError(CalendarStoreError::Case::serverRefused, *event.identifier);
        // With the tag as read, the server refuses the write if the event has changed since.
        // Without a tag, * merely demands that the resource still exists.
        headers.append({QByteArray("If-Match"), event.entityTag.isEmpty() ? QByteArray("*") : event.entityTag});
    } else {
        // A UID the caller has set is kept. The file name below gets a UUID of its own, so the two
        // do not match.
        if (event.uid.isEmpty())
            event.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        url = calendarURL.resolved(QUrl(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".ics")));
        // Makes the server refuse the PUT if something already exists at the new URL, so nothing
        // is overwritten.
        headers.append({QByteArray("If-None-Match"), QByteArray("*")});
    }
    const QByteArray body = ICalendarEventCodec::encode(event);
    const CalDAVReply reply = co_await m_tasks.bound(current->connection->send("PUT", url, body, headers));
    if (reply.statusCode != 200 && reply.statusCode != 201 && reply.statusCode != 204)
        throwRefused(reply);
    event.identifier = identifierOf(url);
    // A server may leave the ETag out of its answer. The tag is then empty, and the next save
    // falls back to If-Match with *.
    event.entityTag = reply.entityTag;
    event.calendarData = body;
    co_return event;
}

// Sends the same query to each calendar in turn and appends the results in that order. An error
// from one calendar ends the whole call, without a partial list.
QCoro::Task<QList<CalDAVEvent>> CalDAVEventStore::events(QDateTime start, QDateTime end, QList<CalDAVCalendar> calendars)
{
    const std::shared_ptr<Session> current = co_await m_tasks.bound(session());
    // Written as text because the two values filled in are digits, T and Z, which need no XML
    // escaping.
    const QByteArray body = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<c:calendar-query xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
        "<d:prop><d:getetag/><c:calendar-data/></d:prop>"
        "<c:filter><c:comp-filter name=\"VCALENDAR\"><c:comp-filter name=\"VEVENT\">"
        "<c:time-range start=\"%1\" end=\"%2\"/>"
        "</c:comp-filter></c:comp-filter></c:filter></c:calendar-query>")
                                .arg(utcStamp(start), utcStamp(end))
                                .toUtf8();
    const QList<CalDAVConnection::Header> headers = propfindHeaders("1");
    QList<CalDAVEvent> found;
    for (const CalDAVCalendar &calendar : calendars) {
        const CalDAVReply reply =
            co_await m_tasks.bound(current->connection->send("REPORT", urlOf(calendar.identifier), body, headers));
        for (const DAVResponse &response : multistatusOf(reply)) {
            const DAVElement *data = response.property(calDAV, QStringLiteral("calendar-data"));
            if (!data)
                continue;
            // A resource that cannot be decoded is left out, so one odd entry does not hide the
            // others.
            std::optional<CalDAVEvent> event = ICalendarEventCodec::decode(data->text.toUtf8());
            if (!event)
                continue;
            const DAVElement *tag = response.property(dav, QStringLiteral("getetag"));
            // The URL and the tag come from the multistatus, not from the calendar data;
            // saveEvent() needs both to update the event.
            event->identifier = identifierOf(reply.url.resolved(QUrl::fromEncoded(response.href.toUtf8())));
            event->entityTag = tag ? tag->text.toUtf8() : QByteArray();
            event->calendar = calendar;
            found.append(*event);
        }
    }
    co_return found;
}

QCoro::Task<std::optional<CalDAVEvent>> CalDAVEventStore::eventWithIdentifier(QString identifier)
{
    const std::shared_ptr<Session> current = co_await m_tasks.bound(session());
    const QUrl url = urlOf(identifier);
    if (!current->connection->isTrusted(url))
        co_return std::nullopt;
    const CalDAVReply reply = co_await m_tasks.bound(current->connection->send("GET", url));
    // Both mean that the event is gone, which is an answer here and not an error.
    if (reply.statusCode == 404 || reply.statusCode == 410)
        co_return std::nullopt;
    if (reply.statusCode != 200)
        throwRefused(reply);
    std::optional<CalDAVEvent> event = ICalendarEventCodec::decode(reply.body);
    if (!event)
        co_return std::nullopt;
    // The URL asked for, not the one that answered after a redirect, so the identifier stays the
    // one the caller holds.
    event->identifier = identifierOf(url);
    event->entityTag = reply.entityTag;
    // Takes a further PROPFIND on the enclosing collection. If that finds no calendar the field
    // stays empty, and saveEvent() would throw notFound for this event.
    event->calendar = co_await m_tasks.bound(calendarWithIdentifier(identifierOf(collectionOf(url))));
    co_return event;
}

// Writes #RRGGBBAA with two digits for each channel, alpha last: opaque red is #FF0000FF, and a
// channel at one half, 127.5 rounded to 128, is 80. Colours in another model, such as HSV, are
// converted first.
QString CalDAVEventStore::colorText(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return QStringLiteral("#%1%2%3%4")
        .arg(qRound(rgb.redF() * 255), 2, 16, QLatin1Char('0'))
        .arg(qRound(rgb.greenF() * 255), 2, 16, QLatin1Char('0'))
        .arg(qRound(rgb.blueF() * 255), 2, 16, QLatin1Char('0'))
        .arg(qRound(rgb.alphaF() * 255), 2, 16, QLatin1Char('0'))
        .toUpper();
}

std::optional<QColor> CalDAVEventStore::colorFromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Counted with the #, so 7 is #RRGGBB and 9 is #RRGGBBAA; short forms such as #F00 are not
    // read.
    if (!trimmed.startsWith(QLatin1Char('#')) || (trimmed.size() != 7 && trimmed.size() != 9))
        return std::nullopt;
    bool ok = false;
    const uint value = trimmed.mid(1).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    // Six digits put red in bits 16 to 23. With eight, alpha takes the lowest byte and the others
    // move up by eight bits, so #FF8000 and #FF8000FF give the same opaque orange.
    if (trimmed.size() == 7)
        return QColor::fromRgb(int((value >> 16) & 0xff), int((value >> 8) & 0xff), int(value & 0xff));
    return QColor::fromRgb(int((value >> 24) & 0xff), int((value >> 16) & 0xff), int((value >> 8) & 0xff),
                           int(value & 0xff));
}
