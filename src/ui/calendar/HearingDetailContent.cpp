/*
 * Translates one hearing item into the finished texts of the detail pane, so that the pane itself
 * needs no rules about missing facts, status or time. The result depends on the item and the given
 * moment.
 */
#include "HearingDetailContent.h"

#include "HearingCalendarDateFormatter.h"

namespace {
// Only a missing fact reads "未记录"; an empty one is shown as it is.
QString recorded(const std::optional<QString> &value)
{
    return value.value_or(QStringLiteral("未记录"));
}
}

HearingDetailContent HearingDetailContent::make(const HearingCalendarCaseItem &item, const QDateTime &now)
{
    const HearingCalendarDateFormatter &timestamp = HearingCalendarDateFormatter::timestampFormatter();
    // A two-way choice: every status other than created gets the badge for a hearing confirmed by
    // the duplicate check.
    const bool created = item.status == HearingCalendarWriteStatus::created;
    // QDateTime compares moments, not clock readings, so a UTC `now` works: 06:30 UTC equals 14:30
    // in Beijing.
    const bool upcoming = item.startAt >= now;
    // A missing court has two wordings: the heading line names the court information as
    // unrecorded, while the table row uses the general text from recorded().
    return {
        .caseNumber = item.caseNumber,
        .courtLine = item.courtName.value_or(QStringLiteral("法院信息未记录")),
        .badgeTitle = created ? QStringLiteral("已成功写入") : QStringLiteral("已查重确认"),
        .badgeSymbol = created ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("checkmark.seal.fill"),
        .month = HearingCalendarDateFormatter::monthFormatter().string(item.startAt),
        .day = HearingCalendarDateFormatter::dayFormatter().string(item.startAt),
        .hearingDate = HearingCalendarDateFormatter::hearingDateFormatter().string(item.startAt),
        .timingWord = upcoming ? QStringLiteral("即将开庭") : QStringLiteral("历史开庭日程"),
        .isUpcoming = upcoming,
        .caseInfoRows = {{QStringLiteral("案号"), item.caseNumber},
                         {QStringLiteral("案由"), recorded(item.cause)},
                         {QStringLiteral("法院"), recorded(item.courtName)},
                         {QStringLiteral("地点"), recorded(item.venue)},
                         {QStringLiteral("短信时间"), timestamp.string(item.receivedAt)}},
        .writeRecordRows = {{QStringLiteral("目标日历"), item.calendarSource + QStringLiteral(" · ") + item.calendarName},
                            {QStringLiteral("写入时间"), timestamp.string(item.processedAt)},
                            {QStringLiteral("来源传票"), item.documentName}},
        .recordNote = item.statusDetail,
    };
}
