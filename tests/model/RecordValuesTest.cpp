/*
 * Pins down the small rules of the model's value types: when a summons may go to the calendar, how
 * records are written to JSON and read back, what equality and hashing take in, and how times and
 * text are normalised. The readiness rule runs as a table of rows. The record tests store a record
 * and decode it again, some after changing one key of the JSON, so that a refusal can be traced to
 * that key.
 */
#include "model/CaseArchiveDirectoryRecord.h"
#include "model/CourtRemoteDocument.h"
#include "model/CourtSummonsInformation.h"
#include "model/DecodingError.h"
#include "model/DeliverySyncState.h"
#include "model/HearingCalendarFormatting.h"
#include "model/HearingCalendarRecord.h"
#include "model/RawValue.h"
#include "model/TrimmedNonEmpty.h"

#include "common/TestSupport.h"
#include "JsonTestSupport.h"

#include <QSet>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

QDateTime utc(qint64 secondsSinceEpoch)
{
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, QTimeZone::utc());
}

struct ReadyRow {
    const char *name;
    std::optional<QDateTime> startAt;
    std::optional<QString> caseNumber;
    std::optional<QString> reviewReason;
    bool ready;
};

// Each row departs from the complete one in a single field, so a failing row points at one
// condition. An empty case number is a present optional without text and still blocks, while two
// spaces count as a number.
const ReadyRow readyRows[] = {
    {"complete", utc(1717462800), QStringLiteral("（2024）京0105民初1号"), std::nullopt, true},
    {"withoutStart", std::nullopt, QStringLiteral("（2024）京0105民初1号"), std::nullopt, false},
    {"withoutCaseNumber", utc(1717462800), std::nullopt, std::nullopt, false},
    {"emptyCaseNumber", utc(1717462800), QString(), std::nullopt, false},
    {"spacesOnlyCaseNumberIsNotTrimmedHere", utc(1717462800), QStringLiteral("  "), std::nullopt, true},
    {"withReviewReason", utc(1717462800), QStringLiteral("（2024）京0105民初1号"), QStringLiteral("缺少开庭地点"), false},
};

class SummonsReadyTest : public testing::TestWithParam<ReadyRow> {};

TEST_P(SummonsReadyTest, NeedsStartCaseNumberAndNoReviewReason)
{
    const ReadyRow &row = GetParam();
    const CourtSummonsInformation summons{.caseNumber = row.caseNumber, .startAt = row.startAt,
                                          .reviewReason = row.reviewReason};
    EXPECT_EQ(summons.isReadyForCalendar(), row.ready);
}

INSTANTIATE_TEST_SUITE_P(Rows, SummonsReadyTest, testing::ValuesIn(readyRows),
                         [](const testing::TestParamInfo<ReadyRow> &info) { return info.param.name; });

} // namespace

TEST(HearingCalendarRecordTest, ProcessedAtIsCutToTheSecondAndSurvivesTheStoredForm)
{
    // The time put in is 10:00:00.700 and is cut to 10:00:00. The stored text below carries whole
    // seconds, so cutting first keeps the decoded record equal to this one.
    const HearingCalendarRecord record{.summonsID = QUuid::createUuid(),
                                       .documentName = QStringLiteral("传票.pdf"),
                                       .status = HearingCalendarWriteStatus::created,
                                       .detail = QStringLiteral("已写入日历"),
                                       .processedAt = HearingCalendarRecord::wholeSecond(utc(36000).addMSecs(700))};
    EXPECT_EQ(record.processedAt, utc(36000));
    const QJsonObject json = storedObject(record);
    // An unset eventIdentifier leaves no key at all, rather than a null.
    EXPECT_FALSE(json.contains(QStringLiteral("eventIdentifier")));
    EXPECT_EQ(json.value(QStringLiteral("processedAt")).toString(), QStringLiteral("1970-01-01T10:00:00Z"));
    EXPECT_EQ(decodedRecord<HearingCalendarRecord>(json), record);
    // Before the epoch the cut still goes to the earlier second: -1.3 s becomes -2, where cutting
    // toward zero would give -1.
    EXPECT_EQ(HearingCalendarRecord::wholeSecond(utc(-1).addMSecs(-300)), utc(-2));
}

TEST(HearingCalendarRecordTest, StatusReadsOnlyTheSixRawValues)
{
    QJsonObject json = storedObject(HearingCalendarRecord{.summonsID = QUuid::createUuid(), .processedAt = utc(0)});
    json.insert(QStringLiteral("status"), QStringLiteral("alreadyExists"));
    EXPECT_EQ(decodedRecord<HearingCalendarRecord>(json).status, HearingCalendarWriteStatus::alreadyExists);
    // Matching is case-sensitive: one capital letter is enough to make the whole record fail to
    // decode.
    json.insert(QStringLiteral("status"), QStringLiteral("AlreadyExists"));
    EXPECT_THROW(decodedRecord<HearingCalendarRecord>(json), DecodingError);
    // The bare lookup answers an unknown text with an empty optional, whereas decoding a record
    // throws.
    EXPECT_FALSE(fromRawValue<HearingCalendarWriteStatus>(QStringLiteral("written")).has_value());
}

TEST(CaseArchiveDirectoryRecordTest, AbsentFiledAtIsLeftOutAndOperationIsRequired)
{
    const CaseArchiveDirectoryRecord record{.id = QUuid::createUuid(),
                                            .directoryPath = QStringLiteral("/cases/a"),
                                            .operation = CaseArchiveOperation::correctiveRearchive};
    QJsonObject json = storedObject(record);
    // QJsonObject lists its keys in sorted order, so the expected list must be sorted too. The
    // documents key is written although the record sets none.
    EXPECT_EQ(json.keys(), (QStringList{QStringLiteral("directoryPath"), QStringLiteral("documents"),
                                        QStringLiteral("id"), QStringLiteral("operation")}));
    EXPECT_EQ(decodedRecord<CaseArchiveDirectoryRecord>(json), record);

    // An unknown operation and a missing one both throw; neither falls back to a default.
    json.insert(QStringLiteral("operation"), QStringLiteral("rearchive"));
    EXPECT_THROW(decodedRecord<CaseArchiveDirectoryRecord>(json), DecodingError);
    json.remove(QStringLiteral("operation"));
    EXPECT_THROW(decodedRecord<CaseArchiveDirectoryRecord>(json), DecodingError);
}

TEST(ValueEqualityTest, PayloadsTakePartInEquality)
{
    const DeliverySyncSummary summary{.fetchedCount = 3};
    // The summary is the same on both sides, so the one-second difference in time alone must make
    // the states unequal.
    EXPECT_FALSE(DeliverySyncState::succeeded(summary, utc(1)) == DeliverySyncState::succeeded(summary, utc(2)));
    EXPECT_EQ(DeliverySyncState::succeeded(summary, utc(1)), DeliverySyncState::succeeded(summary, utc(1)));

    const CourtRemoteDocument first{.filename = QStringLiteral("a.pdf"), .remoteURL = QUrl(QStringLiteral("https://o/1"))};
    const CourtRemoteDocument second{.filename = QStringLiteral("a.pdf"), .remoteURL = QUrl(QStringLiteral("https://o/2"))};
    // The filenames match, so the URL has to keep the two apart. The repeated first document is
    // dropped, which needs the hash to agree with equality.
    EXPECT_EQ((QSet<CourtRemoteDocument>{first, second, first}).size(), 2);
}

TEST(HearingCalendarFormattingTest, ReadsHearingTimesAtUtcPlusEight)
{
    const HearingCalendarFormatting::Calendar &calendar = HearingCalendarFormatting::calendar();
    // The moment is 01:00 in UTC and therefore 09:00 in the hearing calendar.
    EXPECT_EQ(calendar.timeZone.offsetFromUtc(utc(1717462800)), 8 * 3600);
    // Compares addresses: both calls must hand out the same object, not one built per call.
    EXPECT_EQ(&calendar, &HearingCalendarFormatting::calendar());
    // U+3000, the ideographic space, is trimmed like the ASCII space and line break.
    EXPECT_EQ(trimmedNonEmpty(QStringLiteral(" \n开庭\u3000")), std::optional<QString>(QStringLiteral("开庭")));
    EXPECT_FALSE(trimmedNonEmpty(QStringLiteral(" \t\n")).has_value());
}
