#include "CourtSummonsInformation.h"

#include "model/JsonReader.h"
#include "model/JsonWriter.h"

bool CourtSummonsInformation::isReadyForCalendar() const
{
    return startAt.has_value() && caseNumber.has_value() && !caseNumber->isEmpty() && !reviewReason.has_value();
}

QJsonObject CourtSummonsInformation::toJson() const
{
    JsonWriter writer;
    writer.insert(QStringLiteral("id"), id);
    writer.insert(QStringLiteral("documentName"), documentName);
    writer.insert(QStringLiteral("sourcePDFPath"), sourcePDFPath);
    writer.insert(QStringLiteral("textSource"), textSource);
    writer.insert(QStringLiteral("caseNumber"), caseNumber);
    writer.insert(QStringLiteral("cause"), cause);
    writer.insert(QStringLiteral("summonedPerson"), summonedPerson);
    writer.insert(QStringLiteral("hearingPurpose"), hearingPurpose);
    writer.insert(QStringLiteral("startAt"), startAt);
    writer.insert(QStringLiteral("venue"), venue);
    writer.insert(QStringLiteral("courtName"), courtName);
    writer.insert(QStringLiteral("judge"), judge);
    writer.insert(QStringLiteral("clerk"), clerk);
    writer.insert(QStringLiteral("phone"), phone);
    writer.insert(QStringLiteral("courtAddress"), courtAddress);
    writer.insert(QStringLiteral("reviewReason"), reviewReason);
    return writer.object();
}

CourtSummonsInformation CourtSummonsInformation::fromJson(const QJsonValue &value, const QString &codingPath)
{
    const JsonReader reader(value, codingPath);
    return CourtSummonsInformation{
        .id = reader.uuid(QStringLiteral("id")),
        .documentName = reader.string(QStringLiteral("documentName")),
        .sourcePDFPath = reader.optionalString(QStringLiteral("sourcePDFPath")),
        .textSource = reader.optionalRawEnum<SummonsTextSource>(QStringLiteral("textSource")),
        .caseNumber = reader.optionalString(QStringLiteral("caseNumber")),
        .cause = reader.optionalString(QStringLiteral("cause")),
        .summonedPerson = reader.optionalString(QStringLiteral("summonedPerson")),
        .hearingPurpose = reader.optionalString(QStringLiteral("hearingPurpose")),
        .startAt = reader.optionalDate(QStringLiteral("startAt")),
        .venue = reader.optionalString(QStringLiteral("venue")),
        .courtName = reader.optionalString(QStringLiteral("courtName")),
        .judge = reader.optionalString(QStringLiteral("judge")),
        .clerk = reader.optionalString(QStringLiteral("clerk")),
        .phone = reader.optionalString(QStringLiteral("phone")),
        .courtAddress = reader.optionalString(QStringLiteral("courtAddress")),
        .reviewReason = reader.optionalString(QStringLiteral("reviewReason")),
    };
}
