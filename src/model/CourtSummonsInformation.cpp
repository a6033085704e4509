/*
 * Decides whether a summons can go into the calendar, and converts it to and from its JSON object.
 * Writing and reading use the same key names, so a new field needs a line in both functions as
 * well as in the struct.
 */
#include "CourtSummonsInformation.h"

#include "model/JsonReader.h"
#include "model/JsonWriter.h"

bool CourtSummonsInformation::isReadyForCalendar() const
{
    // Presence of a review reason is what counts: even an empty one blocks the calendar, while a
    // case number made only of spaces passes.
    return startAt.has_value() && caseNumber.has_value() && !caseNumber->isEmpty() && !reviewReason.has_value();
}

void CourtSummonsInformation::writeJson(JsonWriter &writer) const
{
    // Keys in sorted order, as the file holds them.
    writer.insert("caseNumber", caseNumber);
    writer.insert("cause", cause);
    writer.insert("clerk", clerk);
    writer.insert("courtAddress", courtAddress);
    writer.insert("courtName", courtName);
    writer.insert("documentName", documentName);
    writer.insert("hearingPurpose", hearingPurpose);
    writer.insert("id", id);
    writer.insert("judge", judge);
    writer.insert("phone", phone);
    writer.insert("reviewReason", reviewReason);
    writer.insert("sourcePDFPath", sourcePDFPath);
    writer.insert("startAt", startAt);
    writer.insert("summonedPerson", summonedPerson);
    writer.insert("textSource", textSource);
    writer.insert("venue", venue);
}

// The id and document name are read as required fields, the rest as optional ones, so a record
// without a venue or judge can still be read.
CourtSummonsInformation CourtSummonsInformation::fromJson(const JsonValue &value, const JsonPath &codingPath)
{
    const JsonReader reader(value, codingPath);
    // Designated initialisers must follow the declaration order of the struct, not the sorted key
    // order used for writing. They are also evaluated in that order, so the first bad field is the
    // one reported.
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
