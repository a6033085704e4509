/*
 * Derives the toggle's texts, symbol and background opacity from the fold state and the number of
 * past hearings.
 */
#include "HearingHistoryToggleContent.h"

// make(false, 7) gives count "7", chevron "chevron.up", accessible name "历史日程，7 项" and opacity
// 0.28; with true the chevron points down and the opacity is 0.42.
HearingHistoryToggleContent HearingHistoryToggleContent::make(bool isExpanded, int pastCount)
{
    const QString count = QString::number(pastCount);
    return {
        .title = QStringLiteral("历史日程"),
        .subtitle = isExpanded ? QStringLiteral("按开庭时间倒序") : QStringLiteral("已收起，点击向上展开"),
        .count = count,
        .chevron = isExpanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.up"),
        .accessibleName = QStringLiteral("历史日程，") + count + QStringLiteral(" 项"),
        .accessibleValue = isExpanded ? QStringLiteral("已展开") : QStringLiteral("已收起"),
        .accessibleHint = isExpanded ? QStringLiteral("点击收起历史日程") : QStringLiteral("点击向上展开历史日程"),
        .backgroundOpacity = isExpanded ? 0.42 : 0.28,
    };
}
