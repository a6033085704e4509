/*
 * Points a task's summonses, and the hearing calendar records tied to them, at the documents an
 * archive run has just filed. Lookups by id and by old path are built first, each summons is then
 * matched to one document, and the resulting names are carried over to the calendar records. It
 * edits the given task in place and saves nothing.
 */
#include "store/DeliveryStore.h"

#include "model/HearingCalendarRecord.h"

namespace {

// The delivered document a summons was read from, or nothing when no rule names exactly one.
std::optional<QUuid> documentOfSummons(const CourtSummonsInformation &summons,
                                       const QHash<QUuid, DeliveryDocument> &filedByID,
                                       const QHash<QString, QUuid> &idByPath, const QList<DeliveryDocument> &sources,
                                       const QList<DeliveryDocument> &filedDocuments)
{
    // Rules run from strongest to weakest: the id, then the old path, then a name that fits just
    // one document.
    if (filedByID.contains(summons.id))
        return summons.id;
    if (summons.sourcePDFPath && idByPath.contains(*summons.sourcePDFPath))
        return idByPath.value(*summons.sourcePDFPath);
    // Ids are collected in a set because one document may appear in both source lists. Listed
    // twice under one id it still counts once, while two ids sharing a name leave the question
    // open.
    QSet<QUuid> sourceIDs;
    for (const DeliveryDocument &source : sources) {
        if (source.name == summons.documentName)
            sourceIDs.insert(source.id);
    }
    if (sourceIDs.size() == 1)
        return *sourceIDs.cbegin();
    std::optional<QUuid> filedID;
    int filedCount = 0;
    for (const DeliveryDocument &filed : filedDocuments) {
        if (filed.name == summons.documentName) {
            filedID = filed.id;
            ++filedCount;
        }
    }
    // Two filed documents with the same name give no answer, so the summons is not tied to the
    // wrong one.
    return filedCount == 1 ? filedID : std::nullopt;
}

} // namespace

void DeliveryStore::relinkSummonsAfterArchive(DeliveryTask &task, const QList<DeliveryDocument> &firstSources,
                                              const QList<DeliveryDocument> &secondSources,
                                              const QList<DeliveryDocument> &filedDocuments)
{
    if (!task.summons || task.summons->isEmpty())
        return;

    QHash<QUuid, DeliveryDocument> filedByID;
    for (const DeliveryDocument &filed : filedDocuments) {
        if (!filedByID.contains(filed.id))
            filedByID.insert(filed.id, filed);
    }
    const QList<DeliveryDocument> sources = firstSources + secondSources;
    QHash<QString, QUuid> idByPath;
    // The first document with a given path wins, so firstSources take precedence over
    // secondSources.
    for (const DeliveryDocument &source : sources) {
        if (source.localPath && !idByPath.contains(*source.localPath))
            idByPath.insert(*source.localPath, source.id);
    }

    QHash<QUuid, QString> nameBySummons;
    for (CourtSummonsInformation &summons : *task.summons) {
        const std::optional<QUuid> documentID =
            documentOfSummons(summons, filedByID, idByPath, sources, filedDocuments);
        // A source may be matched without having been filed; the summons then keeps its old name
        // and path.
        if (documentID && filedByID.contains(*documentID)) {
            const DeliveryDocument &filed = filedByID[*documentID];
            summons.documentName = filed.name;
            summons.sourcePDFPath = filed.localPath;
        }
        // Unmatched summonses are entered too, so their calendar records still receive the current
        // name.
        nameBySummons.insert(summons.id, summons.documentName);
    }

    if (!task.hearingCalendarRecords)
        return;
    for (HearingCalendarRecord &record : *task.hearingCalendarRecords) {
        if (!nameBySummons.contains(record.summonsID))
            continue;
        record.documentName = nameBySummons.value(record.summonsID);
        record.processedAt = HearingCalendarRecord::wholeSecond(record.processedAt);
    }
}
