#pragma once

#include "model/DeliveryTask.h"
#include "model/ServiceConnectionState.h"
#include "platform/workspace/CalendarApplicationOpener.h"
#include "ui/design/AppPalette.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// The summons and hearing-calendar block and the processing trail of the detail view. Pure.

struct SummonsRow {
    QUuid summonsID {};
    QString symbol {};
    AppPalette::Token tint = AppPalette::informational;
    QString title {};
    QString detail {};

    bool operator==(const SummonsRow &) const = default;
};
// One row per summons, each with its first stored calendar record.
// `accountName` is what the user reads for the calendar account: "iCloud", or another server's host.
QList<SummonsRow> summonsRows(const DeliveryTask &task, const QString &accountName = QStringLiteral("iCloud"));
// The detail of a summons without a record: its time and place, or why it waits.
QString summonsWaitingDetail(const CourtSummonsInformation &summons);

struct SummonsHeader {
    bool showsOpenCalendar = false; // some record says the calendar account is unavailable
    bool showsRetry = false;
    QString retryTitle {};

    bool operator==(const SummonsHeader &) const = default;
};
SummonsHeader summonsHeader(const DeliveryTask &task, bool canWriteHearingCalendar);

// What "打开日历" reports: the calendar application opened, none was found, or it failed to open.
QString calendarApplicationMessage(CalendarApplicationOpener::Outcome outcome,
                                   const QString &accountName = QStringLiteral("iCloud"));

// What the retry reports once the write is over, by the calendar connection then. A missing account
// opens the account dialog (`accountDialogOpened` says whether it was shown); a failed connection is a
// failure and shows its own sentence; otherwise the records speak and there is no message.
enum class CalendarRetryFollowUp { none, connectAccount, showFailure };
CalendarRetryFollowUp calendarRetryFollowUp(const ServiceConnectionState &calendarConnection);
QString calendarAccountMessage(bool accountDialogOpened);

// The task's accumulated note, or "尚无处理记录".
QString processingTrailNote(const DeliveryTask &task);
