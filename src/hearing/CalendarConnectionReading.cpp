/*
 * Turns what is learnt about calendar access, be it a status, the answer to a prompt, a refused
 * password or an error, into a write flag and a connection state that always come as a pair. The
 * flag is true only for full access, read as a status or granted at a prompt. Nothing is stored or
 * published here; the caller applies the reading.
 */
#include "CalendarConnectionReading.h"

namespace {

const QString fullAccessDetail = QStringLiteral("已获完全访问，可在后续写入前检查重复日程");
const QString restrictedDetail = QStringLiteral("日历账户限制了日历访问，请检查账户权限或隐私设置");

} // namespace

CalendarConnectionReading CalendarConnectionReading::forStatus(CalendarAuthorizationStatus status)
{
    switch (status) {
    case CalendarAuthorizationStatus::notDetermined:
        return {.calendarWriteEnabled = false, .state = ServiceConnectionState::notChecked()};
    case CalendarAuthorizationStatus::restricted:
        // Goes on to the return after the switch, which a value outside the enumeration reaches
        // too, so an unknown status never enables writing.
        break;
    case CalendarAuthorizationStatus::denied:
        return {.calendarWriteEnabled = false,
                .state = ServiceConnectionState::permissionRequired(QStringLiteral("日历访问已被拒绝，请在日历账户中重新允许"))};
    case CalendarAuthorizationStatus::fullAccess:
        return {.calendarWriteEnabled = true, .state = ServiceConnectionState::available(fullAccessDetail)};
    // Write-only access keeps the flag false, because without reading the calendar an event
    // already there could not be found before writing.
    case CalendarAuthorizationStatus::writeOnly:
        return {.calendarWriteEnabled = false,
                .state = ServiceConnectionState::permissionRequired(QStringLiteral("当前仅允许写入，无法查重；请授予日历完全访问"))};
    }
    return {.calendarWriteEnabled = false, .state = ServiceConnectionState::permissionRequired(restrictedDetail)};
}

CalendarConnectionReading CalendarConnectionReading::afterRequest(bool granted)
{
    if (granted)
        return {.calendarWriteEnabled = true, .state = ServiceConnectionState::available(fullAccessDetail)};
    return {.calendarWriteEnabled = false,
            .state = ServiceConnectionState::permissionRequired(QStringLiteral("未授予日历完全访问，请在日历账户中允许"))};
}

CalendarConnectionReading CalendarConnectionReading::afterRejectedPassword()
{
    return {.calendarWriteEnabled = false,
            .state = ServiceConnectionState::permissionRequired(
                QStringLiteral("日历服务器拒绝了该账户的密码，未授予日历完全访问"))};
}

CalendarConnectionReading CalendarConnectionReading::afterFailedRequest(const QString &errorDescription)
{
    return {.calendarWriteEnabled = false,
            .state = ServiceConnectionState::failed(QStringLiteral("日历授权请求失败：") + errorDescription)};
}
