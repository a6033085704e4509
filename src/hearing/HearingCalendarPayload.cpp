/*
 * Turns a summons into the text and times of a calendar event, or into nothing when the event
 * would lack a case number or a start. Optional texts are trimmed first and blank ones count as
 * absent, so title, location and notes hold no empty parts. The times in the notes come from
 * HearingNotesDateFormatter, while the event's own times use the calendar passed in.
 */
#include "HearingCalendarPayload.h"

#include "hearing/HearingNotesDateFormatter.h"
#include "model/TrimmedNonEmpty.h"

#include <QStringList>

namespace {
// Lifts the global function of the same name to optional input; the leading :: is what reaches
// that one instead of this overload.
std::optional<QString> trimmedNonEmpty(const std::optional<QString> &text)
{
    return text ? ::trimmedNonEmpty(*text) : std::nullopt;
}
}

std::optional<HearingCalendarPayload> HearingCalendarPayload::make(const CourtSummonsInformation &summons,
                                                                   const QDateTime &receivedAt,
                                                                   const std::optional<QString> &deliveryLink,
                                                                   const HearingCalendarFormatting::Calendar &calendar)
{
    const std::optional<QString> caseNumber = trimmedNonEmpty(summons.caseNumber);
    if (!summons.startAt || !caseNumber)
        return std::nullopt;
    const std::optional<QString> cause = trimmedNonEmpty(summons.cause);

    // For the number "甲1号" and the cause "合同纠纷" the title is "开庭：甲1号 合同纠纷"; without a cause it
    // ends after the number.
    QString title = QStringLiteral("开庭：") + *caseNumber;
    if (cause)
        title += QLatin1Char(' ') + *cause;

    QStringList locationParts;
    for (const std::optional<QString> &part : {trimmedNonEmpty(summons.courtName), trimmedNonEmpty(summons.venue)}) {
        if (part)
            locationParts.append(*part);
    }

    // The order here is the order of the lines in the notes. The first and fifth entries are
    // present in every payload, the optional ones only when they hold text.
    const std::pair<const char *, std::optional<QString>> entries[] = {
        {"案号", caseNumber},
        {"案由", cause},
        {"被传唤人", summons.summonedPerson},
        {"传唤事由", summons.hearingPurpose},
        {"开庭时间", HearingNotesDateFormatter::string(*summons.startAt)},
        {"法院", summons.courtName},
        {"应到处所", summons.venue},
        {"承办法官/承办人", summons.judge},
        {"书记员", summons.clerk},
        {"联系电话", summons.phone},
        {"联系地址", summons.courtAddress},
        {"短信接收时间", HearingNotesDateFormatter::string(receivedAt)},
        {"原始送达链接", deliveryLink},
        {"来源 PDF", summons.sourcePDFPath},
    };
    QStringList notes{QStringLiteral("法院传票自动识别")};
    for (const auto &[label, text] : entries) {
        if (const std::optional<QString> value = trimmedNonEmpty(text))
            notes.append(QString::fromUtf8(label) + QStringLiteral("：") + *value);
    }

    // Changes the zone the time is expressed in, not the instant; the end is then 3600 seconds
    // later in the same zone.
    const QDateTime startAt = summons.startAt->toTimeZone(calendar.timeZone);
    return HearingCalendarPayload{
        .title = title,
        .startAt = startAt,
        .endAt = startAt.addSecs(3600),
        .location = locationParts.join(QLatin1Char(' ')),
        .notes = notes.join(QLatin1Char('\n')),
    };
}
