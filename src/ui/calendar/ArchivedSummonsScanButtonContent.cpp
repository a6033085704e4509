#include "ArchivedSummonsScanButtonContent.h"

ArchivedSummonsScanButtonContent ArchivedSummonsScanButtonContent::make(const Input &input)
{
    // While the account dialog is open a second press would ask for the account again.
    const bool enabled = !input.isScanning && !input.isCheckingCalendarAccess;
    const QString help = helpText(input.authorizationStatus, input.blockReason);
    if (input.isScanning)
        return {.title = QStringLiteral("扫描中"), .symbol = {}, .showsSpinner = true, .isEnabled = enabled, .help = help};
    return {.title = input.isCompact ? QStringLiteral("补扫传票") : QStringLiteral("扫描已归档传票"),
            .symbol = QStringLiteral("doc.text.magnifyingglass"),
            .showsSpinner = false,
            .isEnabled = enabled,
            .help = help};
}

QString ArchivedSummonsScanButtonContent::helpText(CalendarAuthorizationStatus status,
                                               const std::optional<QString> &blockReason)
{
    switch (status) {
    case CalendarAuthorizationStatus::notDetermined:
        return QStringLiteral("尚未授予日历完全访问；点击后会请求授权。");
    case CalendarAuthorizationStatus::denied:
        return QStringLiteral("日历访问已被拒绝；请先在日历账户中重新允许。");
    case CalendarAuthorizationStatus::fullAccess:
        return blockReason.value_or(QStringLiteral("只读取已归档案件现有 PDF；不重新下载，也不改变归档状态"));
    case CalendarAuthorizationStatus::writeOnly:
        return QStringLiteral("当前仅允许写入，无法查重；请先授予日历完全访问。");
    case CalendarAuthorizationStatus::restricted:
        break;
    }
    // A status the table does not know reads as restricted.
    return QStringLiteral("日历账户限制了日历访问；请检查账户权限或隐私设置。");
}
