/*
 * Turns a service connection state into one complete value holding the texts, symbol, colour and
 * button action to show. make has no side effects and fills every field in each case, so nothing
 * is left over from an earlier state. The widgets that show the value need not know the state
 * kinds.
 */
#include "CalendarConnectionCardContent.h"

QString CalendarConnectionCardContent::calendarTitle(const QString &accountName)
{
    // The name is joined on without a separator, so an empty one leaves just “开庭”日历.
    return accountName + QStringLiteral("“开庭”日历");
}

CalendarConnectionCardContent CalendarConnectionCardContent::make(const ServiceConnectionState &state,
                                                                  const QString &accountName)
{
    const QString title = calendarTitle(accountName);
    switch (state.kind) {
    case ServiceConnectionState::Kind::available:
        return {.title = title,
                .symbol = QStringLiteral("calendar.badge.checkmark"),
                .stateWord = QStringLiteral("已连接"),
                .detail = state.detail,
                .actionTitle = QStringLiteral("重新检查"),
                .action = Action::recheckAccount,
                .showsSpinner = false,
                .tint = AppPalette::positive};
    case ServiceConnectionState::Kind::permissionRequired:
        return {.title = title,
                .symbol = QStringLiteral("calendar.badge.exclamationmark"),
                .stateWord = QStringLiteral("需授权"),
                .detail = state.detail,
                .actionTitle = QStringLiteral("查看授权"),
                .action = Action::showGuidance,
                .showsSpinner = false,
                .tint = AppPalette::brand};
    // Differs from the permission case in the state word alone; the button opens the same
    // guidance, and state.detail is passed through in both.
    case ServiceConnectionState::Kind::failed:
        return {.title = title,
                .symbol = QStringLiteral("calendar.badge.exclamationmark"),
                .stateWord = QStringLiteral("连接异常"),
                .detail = state.detail,
                .actionTitle = QStringLiteral("查看授权"),
                .action = Action::showGuidance,
                .showsSpinner = false,
                .tint = AppPalette::brand};
    // Here and while checking, state.detail is ignored in favour of a fixed sentence.
    case ServiceConnectionState::Kind::notChecked:
        return {.title = title,
                .symbol = QStringLiteral("calendar"),
                .stateWord = QStringLiteral("未检查"),
                .detail = QStringLiteral("尚未检查本机日历授权；连接不会创建日程。"),
                .actionTitle = QStringLiteral("连接日历"),
                .action = Action::requestAccess,
                .showsSpinner = false,
                .tint = AppPalette::informational};
    case ServiceConnectionState::Kind::checking:
        // The empty page keeps its button, disabled, with the caption of a connection in progress.
        return {.title = title,
                .symbol = QStringLiteral("calendar"),
                .stateWord = QStringLiteral("检查中"),
                .detail = QStringLiteral("正在检查日历完全访问权限。"),
                .actionTitle = QStringLiteral("连接日历"),
                .action = Action::none,
                .showsSpinner = true,
                .tint = AppPalette::informational};
    }
    // Each case above returns, and there is no default label, so a compiler that checks enum
    // switches can point out a kind added later. Reaching this line is undefined behaviour in a
    // release build, so a new kind needs its own case.
    Q_UNREACHABLE();
}
