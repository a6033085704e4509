/*
 * Picks the sentence shown when the calendar could not be opened: every outcome other than
 * noApplication gets the text that names the account.
 */
#include "ui/services/CalendarOpenFailureText.h"

QString calendarOpenFailureText(CalendarApplicationOpener::Outcome outcome, const QString &accountName)
{
    if (outcome == CalendarApplicationOpener::Outcome::noApplication)
        return QStringLiteral("本机未找到日历应用，请先安装日历应用后再打开。");
    return QStringLiteral("无法打开日历，请在日历账户设置中确认 %1 日历已开启。").arg(accountName);
}
