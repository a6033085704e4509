#include "CalendarAccountSettings.h"

namespace {

const QString serverKey = QStringLiteral("CalendarAccount/serverURL");
const QString userKey = QStringLiteral("CalendarAccount/userName");
const QString authorizationKey = QStringLiteral("CalendarAccount/authorization");
const QString declinedKey = QStringLiteral("CalendarAccount/declined");

} // namespace

CalendarAccountSettings::CalendarAccountSettings(QSettings &settings)
    : m_settings(settings)
{
}

CalendarAuthorizationStatus CalendarAccountSettings::authorizationStatus() const
{
    if (m_settings.value(declinedKey, false).toBool())
        return CalendarAuthorizationStatus::denied;
    if (!account() || !m_settings.contains(authorizationKey))
        return CalendarAuthorizationStatus::notDetermined;
    bool ok = false;
    const int raw = m_settings.value(authorizationKey).toInt(&ok);
    if (!ok)
        return CalendarAuthorizationStatus::notDetermined;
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

void CalendarAccountSettings::rememberAccount(const CalDAVAccount &account, CalendarAuthorizationStatus status)
{
    m_settings.setValue(serverKey, account.serverURL);
    m_settings.setValue(userKey, account.userName);
    m_settings.setValue(authorizationKey, int(status));
    m_settings.remove(declinedKey);
    m_settings.sync();
}

void CalendarAccountSettings::rememberDeclined()
{
    m_settings.setValue(declinedKey, true);
    m_settings.sync();
}

void CalendarAccountSettings::forgetAuthorization()
{
    m_settings.remove(authorizationKey);
    m_settings.sync();
}

void CalendarAccountSettings::forgetDeclined()
{
    m_settings.remove(declinedKey);
    m_settings.sync();
}

void CalendarAccountSettings::forgetAccount()
{
    for (const QString &key : {serverKey, userKey, authorizationKey, declinedKey})
        m_settings.remove(key);
    m_settings.sync();
}
