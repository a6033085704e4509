/*
 * Keeps the account and its authorisation under four settings keys and works out the status from
 * them on each read. Reads use the referenced QSettings directly, while each change is a lambda
 * handed to SettingsWriter. A refusal has its own key, so it can be set and cleared without
 * touching the account.
 */
#include "CalendarAccountSettings.h"

#include "platform/core/SettingsWriter.h"

namespace {

const QString serverKey = QStringLiteral("CalendarAccount/serverURL");
const QString userKey = QStringLiteral("CalendarAccount/userName");
const QString authorizationKey = QStringLiteral("CalendarAccount/authorization");
const QString declinedKey = QStringLiteral("CalendarAccount/declined");

} // namespace

CalendarAccountSettings::CalendarAccountSettings(const QSettings &settings)
    : m_settings(settings)
{
}

CalendarAuthorizationStatus CalendarAccountSettings::authorizationStatus() const
{
    // A stored refusal outranks a stored authorisation, which shows again once declinedKey is
    // removed.
    if (m_settings.value(declinedKey, false).toBool())
        return CalendarAuthorizationStatus::denied;
    if (!account() || !m_settings.contains(authorizationKey))
        return CalendarAuthorizationStatus::notDetermined;
    bool ok = false;
    const int raw = m_settings.value(authorizationKey).toInt(&ok);
    if (!ok)
        return CalendarAuthorizationStatus::notDetermined;
    // A number without an enumerator, such as 7, passes through unchanged; the enum's fixed int
    // type makes that cast valid.
    return static_cast<CalendarAuthorizationStatus>(raw);
}

std::optional<CalDAVAccount> CalendarAccountSettings::account() const
{
    const QString server = m_settings.value(serverKey).toString();
    const QString user = m_settings.value(userKey).toString();
    if (server.isEmpty() || user.isEmpty())
        return std::nullopt;
    return CalDAVAccount {.serverURL = server, .userName = user, .password = {}};
}

QCoro::Task<> CalendarAccountSettings::rememberAccount(const CalDAVAccount &account,
                                                       CalendarAuthorizationStatus status) const
{
    // The lambda holds copies of the two strings, so the write does not depend on the caller's
    // account object staying alive.
    return SettingsWriter::write(m_settings, [server = account.serverURL, user = account.userName,
                                              status](QSettings &settings) {
        settings.setValue(serverKey, server);
        settings.setValue(userKey, user);
        settings.setValue(authorizationKey, int(status));
        // Left in place, an earlier refusal would still make authorizationStatus() answer denied
        // after this sign-in.
        settings.remove(declinedKey);
    });
}

QCoro::Task<> CalendarAccountSettings::rememberDeclined() const
{
    return SettingsWriter::write(m_settings, [](QSettings &settings) { settings.setValue(declinedKey, true); });
}

QCoro::Task<> CalendarAccountSettings::forgetAuthorization() const
{
    // Server and user name stay, so account() can still offer them.
    return SettingsWriter::write(m_settings, [](QSettings &settings) { settings.remove(authorizationKey); });
}

QCoro::Task<> CalendarAccountSettings::forgetDeclined() const
{
    return SettingsWriter::write(m_settings, [](QSettings &settings) { settings.remove(declinedKey); });
}

QCoro::Task<> CalendarAccountSettings::forgetAccount() const
{
    return SettingsWriter::write(m_settings, [](QSettings &settings) {
        for (const QString &key : {serverKey, userKey, authorizationKey, declinedKey})
            settings.remove(key);
    });
}
