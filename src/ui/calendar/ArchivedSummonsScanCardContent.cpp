/*
 * Derives the whole scan card from the scan's state, without touching a widget. Symbol and tint
 * are chosen separately, so a running scan keeps its magnifier even when a summary sets the
 * colour. Progress wins over a message for the text.
 */
#include "ArchivedSummonsScanCardContent.h"

#include <algorithm>

ArchivedSummonsScanCardContent ArchivedSummonsScanCardContent::make(const Input &input)
{
    ArchivedSummonsScanCardContent content;
    content.isShown = input.progress.has_value() || input.message.has_value();

    // One failed case is enough, even with nothing to review; without a summary this is false.
    const bool needsAttention = input.summary && (input.summary->reviewRequiredCount > 0 || input.summary->failedCount > 0);
    if (input.isScanning)
        content.symbol = QStringLiteral("doc.text.magnifyingglass");
    else if (!input.summary)
        content.symbol = QStringLiteral("info.circle");
    else
        content.symbol = needsAttention ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("checkmark.circle.fill");

    if (input.summary)
        content.tint = needsAttention ? AppPalette::brand : AppPalette::positive;
    else
        content.tint = input.isScanning ? AppPalette::brand : AppPalette::informational;

    if (input.progress) {
        const ArchivedSummonsScanProgress &progress = *input.progress;
        content.showsProgress = true;
        content.title = QStringLiteral("正在读取 ") + progress.currentCaseNumber;
        content.progressValue = progress.completedCaseCount;
        // With no cases the bar runs from 0 to 1 and stays empty, while the detail line still
        // reports the real total of 0.
        content.progressTotal = std::max(progress.totalCaseCount, 1);
        content.detail = QStringLiteral("已完成 %1 / %2 个已归档案件")
                             .arg(qlonglong(progress.completedCaseCount))
                             .arg(qlonglong(progress.totalCaseCount));
    } else if (input.message) {
        // With neither progress nor message, title and detail stay empty and isShown is false.
        content.title = QStringLiteral("历史传票扫描结果");
        content.detail = *input.message;
    }
    return content;
}
