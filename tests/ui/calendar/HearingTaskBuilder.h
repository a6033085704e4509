/*
 * Builds a completed delivery task around a single hearing, with a summons and the calendar record
 * that says it was written. A test sets the fields it cares about, usually with designated
 * initialisers, and calls task(), which links the record to the summons by id.
 */
#pragma once

#include "model/DeliveryTask.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

// Tasks holding one written hearing each, for the calendar page's rules and widgets.
struct HearingTaskBuilder {
    // Tests name these fields in designated initialisers, which C++ accepts only in declaration
    // order, so moving a field breaks them.
    QString caseNumber = QStringLiteral("（2024）京0105民初1号");
    QDateTime startAt {};
    QDateTime receivedAt {};
    // Left invalid, it falls back to receivedAt in the record.
    QDateTime processedAt {};
    std::optional<QString> courtName = QStringLiteral("北京市朝阳区人民法院");
    std::optional<QString> cause = QStringLiteral("民间借贷纠纷");
    std::optional<QString> venue = QStringLiteral("第一法庭");
    HearingCalendarWriteStatus status = HearingCalendarWriteStatus::created;

    DeliveryTask task() const
    {
        // The ids are new on every call, so two tasks from one builder are different tasks. The
        // record below takes its id and document name from this summons.
        const CourtSummonsInformation summons{.id = QUuid::createUuid(),
                                              .documentName = QStringLiteral("传票.pdf"),
                                              .caseNumber = caseNumber,
                                              .cause = cause,
                                              .startAt = startAt,
                                              .venue = venue,
                                              .courtName = courtName};
        const HearingCalendarRecord record{.summonsID = summons.id,
                                           .documentName = summons.documentName,
                                           .status = status,
                                           .detail = QStringLiteral("已写入并回读确认"),
                                           .eventIdentifier = QStringLiteral("event"),
                                           .calendarName = std::nullopt,
                                           .calendarSource = std::nullopt,
                                           .processedAt = processedAt.isValid() ? processedAt : receivedAt};
        // The court is given to the summons only and not to the task. The message id is the same
        // in all built tasks, so it cannot tell them apart.
        return DeliveryTask{.id = QUuid::createUuid(),
                            .messageID = 1,
                            .receivedAt = receivedAt,
                            .caseNumber = caseNumber,
                            .status = DeliveryTaskStatus::completed,
                            .summons = QList<CourtSummonsInformation>{summons},
                            .hearingCalendarRecords = QList<HearingCalendarRecord>{record}};
    }

    static QDateTime beijing(int year, int month, int day, int hour, int minute = 0)
    {
        // The zone is part of the value, so the moment does not depend on the machine's own zone:
        // 14:30 here is 06:30 UTC everywhere.
        return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone(QByteArrayLiteral("Asia/Shanghai")));
    }
};
