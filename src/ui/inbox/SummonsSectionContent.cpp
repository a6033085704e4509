/*
 * Derives the texts, symbols and choices that the detail view shows for court summonses and their
 * hearing calendar entries. summonsRows() pairs each summons with its calendar record by id: a
 * record decides the row through its status, and a summons without one is described from its own
 * data. The header looks across all records of the task instead of one. The remaining functions
 * turn the outcome of opening the calendar, of a retry or of the account dialog into a message or
 * next step, and supply the processing note. Nothing here writes to the task or the calendar.
 */
#include "ui/inbox/SummonsSectionContent.h"

#include "model/HearingCalendarFormatting.h"
#include "ui/services/CalendarOpenFailureText.h"

#include <QStringList>

namespace {

// Null means either no record list or no record for this summons; callers treat the two alike. The
// pointer leads into the task's own list, so it must not outlive the task or a change to that
// list. If two records share an id, the first wins.
const HearingCalendarRecord *recordOf(const DeliveryTask &task, const QUuid &summonsID)
{
    if (!task.hearingCalendarRecords)
        return nullptr;
    for (const HearingCalendarRecord &record : *task.hearingCalendarRecords) {
        if (record.summonsID == summonsID)
            return &record;
    }
    return nullptr;
}

bool hasRecordWithStatus(const DeliveryTask &task, HearingCalendarWriteStatus status)
{
    if (!task.hearingCalendarRecords)
        return false;
    for (const HearingCalendarRecord &record : *task.hearingCalendarRecords) {
        if (record.status == status)
            return true;
    }
    return false;
}

// The status sets symbol, tint and title, while the detail is taken from the record unchanged.
// summonsID stays unset here and is filled in by summonsRows().
SummonsRow rowForRecord(const HearingCalendarRecord &record, const QString &accountName)
{
    const QString check = QStringLiteral("checkmark.circle.fill");
    const QString warning = QStringLiteral("exclamationmark.triangle.fill");
    SummonsRow row {.detail = record.detail};
    // There is no default branch, so a new status needs its own case; without one the row would
    // keep an unset title and symbol.
    switch (record.status) {
    case HearingCalendarWriteStatus::created:
        row.symbol = check, row.tint = AppPalette::positive, row.title = QStringLiteral("已添加到开庭日历");
        break;
    case HearingCalendarWriteStatus::alreadyExists:
        row.symbol = check, row.tint = AppPalette::positive, row.title = QStringLiteral("开庭日历已有日程");
        break;
    case HearingCalendarWriteStatus::needsReview:
        row.symbol = warning, row.tint = AppPalette::brand, row.title = QStringLiteral("传票信息待核对");
        break;
    case HearingCalendarWriteStatus::permissionRequired:
        row.symbol = warning, row.tint = AppPalette::brand, row.title = QStringLiteral("需要连接开庭日历");
        break;
    case HearingCalendarWriteStatus::calendarUnavailable:
        // The comparison is exact and case-sensitive. For another account the title stays general
        // and does not include its name.
        row.symbol = warning, row.tint = AppPalette::brand, row.title = accountName == QStringLiteral("iCloud") ? QStringLiteral("iCloud 日历账户不可用")
                                                                                      : QStringLiteral("日历账户不可用");
        break;
    case HearingCalendarWriteStatus::failed:
        row.symbol = warning, row.tint = AppPalette::negative, row.title = QStringLiteral("日历写入未完成");
        break;
    }
    return row;
}

} // namespace

// The time is given in the hearing calendar's zone, not the user's: a start at 01:30 UTC reads
// 09:30 if that zone is eight hours ahead.
QString summonsWaitingDetail(const CourtSummonsInformation &summons)
{
    // Without a start time the place is left out as well, and the review reason takes the whole
    // line.
    if (!summons.startAt)
        return summons.reviewReason.value_or(QStringLiteral("已识别传票，等待处理开庭日历。"));
    const HearingCalendarFormatting::Calendar &calendar = HearingCalendarFormatting::calendar();
    const QString time = calendar.locale.toString(summons.startAt->toTimeZone(calendar.timeZone),
                                                  QStringLiteral("yyyy年M月d日 HH:mm"));
    // Collecting the parts first avoids stray separators. Court and venue give "time · court
    // venue", either one alone gives "time · court" or "time · venue", and with neither the time
    // stands by itself.
    QStringList place;
    if (summons.courtName)
        place.append(*summons.courtName);
    if (summons.venue)
        place.append(*summons.venue);
    const QString placeText = place.join(QLatin1Char(' '));
    return placeText.isEmpty() ? time : time + QStringLiteral(" · ") + placeText;
}

QList<SummonsRow> summonsRows(const DeliveryTask &task, const QString &accountName)
{
    QList<SummonsRow> rows;
    // A task without a summons list yields no rows. value_or() returns a temporary list, which the
    // range-for keeps alive for the whole loop.
    for (const CourtSummonsInformation &summons : task.summons.value_or(QList<CourtSummonsInformation>())) {
        SummonsRow row;
        if (const HearingCalendarRecord *record = recordOf(task, summons.id))
            row = rowForRecord(*record, accountName);
        else
            row = {.symbol = QStringLiteral("doc.text.magnifyingglass"), .tint = AppPalette::informational,
                   .title = QStringLiteral("已识别传票"), .detail = summonsWaitingDetail(summons)};
        // Must follow both branches, since each assigns a whole new row and would wipe an id set
        // earlier.
        row.summonsID = summons.id;
        rows.append(row);
    }
    return rows;
}

// One matching record is enough for either condition. If one record needs permission and another
// failed, the button reads "连接日历并重试", as a retry cannot succeed for the first until the calendar
// is connected. The title is filled in even when showsRetry is false.
SummonsHeader summonsHeader(const DeliveryTask &task, bool canWriteHearingCalendar)
{
    return {.showsOpenCalendar = hasRecordWithStatus(task, HearingCalendarWriteStatus::calendarUnavailable),
            .showsRetry = canWriteHearingCalendar,
            .retryTitle = hasRecordWithStatus(task, HearingCalendarWriteStatus::permissionRequired)
                              ? QStringLiteral("连接日历并重试")
                              : QStringLiteral("重试写入日历")};
}

// Any outcome other than opened is explained by the failure text. Once the application is open,
// the message tells the user what to check there before retrying, naming the account unless it is
// iCloud.
QString calendarApplicationMessage(CalendarApplicationOpener::Outcome outcome, const QString &accountName)
{
    if (outcome != CalendarApplicationOpener::Outcome::opened)
        return calendarOpenFailureText(outcome, accountName);
    if (accountName != QStringLiteral("iCloud"))
        return QStringLiteral("请确认日历账户 %1 可用并已开启日历同步，返回后点击重试。").arg(accountName);
    return QStringLiteral("请确认已登录 iCloud 并开启日历同步，返回后点击重试。");
}

// Only a missing permission or a failure calls for a further step. A connection still unchecked or
// being checked counts as no problem, the same as an available one.
CalendarRetryFollowUp calendarRetryFollowUp(const ServiceConnectionState &calendarConnection)
{
    switch (calendarConnection.kind) {
    case ServiceConnectionState::Kind::permissionRequired:
        return CalendarRetryFollowUp::connectAccount;
    case ServiceConnectionState::Kind::failed:
        return CalendarRetryFollowUp::showFailure;
    case ServiceConnectionState::Kind::notChecked:
    case ServiceConnectionState::Kind::checking:
    case ServiceConnectionState::Kind::available:
        return CalendarRetryFollowUp::none;
    }
    Q_UNREACHABLE();
}

// Either way the user has to retry again afterwards; the flag only decides whether they are first
// sent to the settings.
QString calendarAccountMessage(bool accountDialogOpened)
{
    return accountDialogOpened ? QStringLiteral("已打开日历账户连接；连接后返回本页再次重试。")
                               : QStringLiteral("未能打开日历账户连接；请在设置中连接日历后重试。");
}

// Only a truly empty note is replaced; one made of spaces is shown as it is.
QString processingTrailNote(const DeliveryTask &task)
{
    return task.auditNote.isEmpty() ? QStringLiteral("尚无处理记录") : task.auditNote;
}
