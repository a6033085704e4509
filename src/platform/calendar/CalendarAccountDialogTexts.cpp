/*
 * Picks the prompt's four texts from the server address as typed, ignoring spaces around it: one
 * set for iCloud or an empty field, another that names the server's host.
 */
#include "CalendarAccountDialogTexts.h"

#include "platform/calendar/CalendarAccountName.h"

CalendarAccountDialogTexts CalendarAccountDialogTexts::forServer(const QString &serverURL)
{
    const QUrl server(serverURL.trimmed());
    // The password lives in the desktop's keyring, whatever the account.
    const QString keyring = QStringLiteral("密码只保存在系统密钥环中。");
    if (serverURL.trimmed().isEmpty() || CalendarAccountName::isICloud(server))
        return {.userPlaceholder = QStringLiteral("Apple ID"),
                .passwordLabel = QStringLiteral("App 专用密码"),
                .passwordPlaceholder = QStringLiteral("在 appleid.apple.com 生成的 App 专用密码"),
                .explanation = QStringLiteral("泰萨伦需要完全访问你的 iCloud 日历，才能查重并写入开庭日程。") + keyring};
    // An address typed without a scheme parses as a path, so it has no host and the text uses the
    // generic 日历账户.
    const QString account = CalendarAccountName::of(server);
    return {.userPlaceholder = QStringLiteral("账户名"),
            .passwordLabel = QStringLiteral("密码"),
            .passwordPlaceholder = QStringLiteral("该日历账户的密码"),
            .explanation = QStringLiteral("泰萨伦需要完全访问你在 %1 的日历，才能查重并写入开庭日程。").arg(account) + keyring};
}
