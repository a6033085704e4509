#include "ArchivedSummonsScanButtonContent.h"

#include "store/DeliveryStore.h"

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
    // The store's refusal texts, with this button's own line while nothing blocks a scan.
    return DeliveryStore::archivedSummonsScanAuthorizationText(
        status, blockReason.value_or(QStringLiteral("只读取已归档案件现有 PDF；不重新下载，也不改变归档状态")));
}
