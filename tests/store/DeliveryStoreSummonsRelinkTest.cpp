/*
 * Checks how a task's summonses are moved from their staged PDFs to the filed copies once an
 * archive run has ended. Each table row supplies one summons; the test puts it in a task, relinks
 * it against the staged, earlier and filed documents, and compares both the summons and its
 * calendar record with what the row expects. The staged and filed lists share document ids, which
 * lets a summons found by its staged path end on a file with another name. Two further tests cover
 * a task without summonses and a staged path claimed by two documents.
 */
#include "StoreTestSupport.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

const QUuid judgmentID = QUuid::fromString(QStringLiteral("{00000000-0000-4000-8000-000000000001}"));
const QUuid summonsDocumentID = QUuid::fromString(QStringLiteral("{00000000-0000-4000-8000-000000000002}"));
const QUuid twinID = QUuid::fromString(QStringLiteral("{00000000-0000-4000-8000-000000000003}"));

DeliveryDocument document(QUuid id, const char *name, const QString &folder)
{
    const QString fileName = QString::fromUtf8(name);
    // The digest is the same for every document built here, so it can't tell two of them apart.
    // The folder must end in a slash because the name is appended directly.
    return {.id = id, .name = fileName, .sha256 = QString(64, QLatin1Char('a')), .localPath = folder + fileName};
}

const QString staging = QStringLiteral("/data/DownloadStaging/task/");
const QString caseFolder = QStringLiteral("/cases/甲案/");

// Staged: 判决书.pdf, 传票.pdf and 通知.pdf twice (two documents of one name).
QList<DeliveryDocument> stagedDocuments()
{
    return {document(judgmentID, "判决书.pdf", staging), document(summonsDocumentID, "传票.pdf", staging),
            document(twinID, "通知.pdf", staging), document(QUuid::createUuid(), "通知.pdf", staging)};
}

// Filed: the summons under a conflict name, each 通知.pdf under its own conflict name.
QList<DeliveryDocument> filedDocuments()
{
    return {document(judgmentID, "判决书.pdf", caseFolder),
            document(summonsDocumentID, "传票-20240506-150801.pdf", caseFolder),
            document(twinID, "通知-20240506-150801.pdf", caseFolder)};
}

struct RelinkRow {
    const char *name = "";
    CourtSummonsInformation summons {};
    std::optional<qsizetype> filedIndex {}; // the filed document it ends on; none: left as it was
};

// GoogleTest finds PrintTo through the namespace of its argument and then shows the row's name in
// failures instead of raw bytes, so it has to stay beside RelinkRow.
void PrintTo(const RelinkRow &row, std::ostream *stream)
{
    *stream << row.name;
}

// The rows rank the clues: id beats path, and path beats name. In the first row name and path both
// say 判决书.pdf (index 0), yet the id leads to index 1. A name counts when one document bears it;
// 通知.pdf is staged twice, so that summons stays as it was. Random ids match no document and force
// the later clues. The table reads staging while it is initialised, so staging must be defined
// above it.
const RelinkRow relinkRows[] = {
    {"ownIdentifierWinsOverPathAndName",
     {.id = summonsDocumentID, .documentName = QStringLiteral("判决书.pdf"), .sourcePDFPath = staging + QStringLiteral("判决书.pdf")},
     1},
    {"stagedPathOfASource",
     {.id = QUuid::createUuid(), .documentName = QStringLiteral("判决书.pdf"), .sourcePDFPath = staging + QStringLiteral("传票.pdf")},
     1},
    {"unknownPathFallsBackToTheSourceName",
     {.id = QUuid::createUuid(), .documentName = QStringLiteral("传票.pdf"), .sourcePDFPath = QStringLiteral("/elsewhere/传票.pdf")},
     1},
    {"nameOfOneSource", {.id = QUuid::createUuid(), .documentName = QStringLiteral("判决书.pdf")}, 0},
    {"nameOfTwoSourcesLeftAlone", {.id = QUuid::createUuid(), .documentName = QStringLiteral("通知.pdf")}, std::nullopt},
    {"nameOfOneFiledCopy", {.id = QUuid::createUuid(), .documentName = QStringLiteral("传票-20240506-150801.pdf")}, 1},
    {"nothingMatches", {.id = QUuid::createUuid(), .documentName = QStringLiteral("裁定书.pdf")}, std::nullopt},
};

class SummonsRelinkTest : public testing::TestWithParam<RelinkRow> {};

TEST_P(SummonsRelinkTest, PointsTheSummonsAndItsRecordAtTheFiledCopy)
{
    const RelinkRow &row = GetParam();
    // The 750 ms make rounding visible: the summons's own record is expected back at the whole
    // second, ...000, while the foreign record must keep its fraction.
    const QDateTime fractional = QDateTime::fromMSecsSinceEpoch(1714980000750, QTimeZone::utc());
    DeliveryTask task = makeTask(1, DeliveryTaskStatus::downloaded);
    task.summons = QList<CourtSummonsInformation>{row.summons};
    const HearingCalendarRecord ownRecord{.summonsID = row.summons.id, .documentName = row.summons.documentName,
                                          .status = HearingCalendarWriteStatus::created, .processedAt = fractional};
    const HearingCalendarRecord foreignRecord{.summonsID = QUuid::createUuid(), .documentName = QStringLiteral("旧.pdf"),
                                              .status = HearingCalendarWriteStatus::failed, .processedAt = fractional};
    task.hearingCalendarRecords = QList<HearingCalendarRecord>{ownRecord, foreignRecord};

    DeliveryStore::relinkSummonsAfterArchive(task, stagedDocuments(), {}, filedDocuments());

    CourtSummonsInformation expected = row.summons;
    if (row.filedIndex) {
        const DeliveryDocument filed = filedDocuments().at(*row.filedIndex);
        expected.documentName = filed.name;
        expected.sourcePDFPath = filed.localPath;
    }
    EXPECT_EQ(task.summons, QList<CourtSummonsInformation>{expected});
    // The time is cut to whole seconds in every row, also where no filed copy was found and the
    // name stays the same.
    HearingCalendarRecord expectedRecord = ownRecord;
    expectedRecord.documentName = expected.documentName;
    expectedRecord.processedAt = QDateTime::fromMSecsSinceEpoch(1714980000000, QTimeZone::utc());
    EXPECT_EQ(task.hearingCalendarRecords, (QList<HearingCalendarRecord>{expectedRecord, foreignRecord}));
}

INSTANTIATE_TEST_SUITE_P(Rules, SummonsRelinkTest, testing::ValuesIn(relinkRows),
                         [](const testing::TestParamInfo<RelinkRow> &info) { return info.param.name; });

TEST(SummonsRelinkEdgeTest, TaskWithoutSummonsKeepsItsRecordsUntouched)
{
    DeliveryTask task = makeTask(1, DeliveryTaskStatus::downloaded);
    task.hearingCalendarRecords = QList<HearingCalendarRecord>{
        {.summonsID = summonsDocumentID, .documentName = QStringLiteral("传票.pdf"),
         .processedAt = QDateTime::fromMSecsSinceEpoch(1714980000750, QTimeZone::utc())}};
    // The record here has a fractional time as well. Equality with this copy shows that without
    // summonses even the cut to whole seconds doesn't happen.
    const DeliveryTask before = task;
    DeliveryStore::relinkSummonsAfterArchive(task, stagedDocuments(), {}, filedDocuments());
    EXPECT_EQ(task, before);
}

TEST(SummonsRelinkEdgeTest, ThePathOfTheRunsOwnSourceWinsOverTheEarlierDocuments)
{
    // After a re-archive the run's sources come first, the documents filed before second.
    const QList<DeliveryDocument> earlier = {
        document(QUuid::createUuid(), "传票.pdf", staging)}; // shares the staged path with another id
    DeliveryTask task = makeTask(1, DeliveryTaskStatus::completed);
    task.summons = QList<CourtSummonsInformation>{
        {.id = QUuid::createUuid(), .documentName = QStringLiteral("x"), .sourcePDFPath = staging + QStringLiteral("传票.pdf")}};
    // Both lists hold the staged 传票.pdf, but the id in the earlier list has no filed copy. The
    // summons reaches the case folder because the path is resolved through the run's own sources.
    DeliveryStore::relinkSummonsAfterArchive(task, stagedDocuments(), earlier, filedDocuments());
    EXPECT_EQ(task.summons->first().sourcePDFPath, caseFolder + QStringLiteral("传票-20240506-150801.pdf"));
}

} // namespace
