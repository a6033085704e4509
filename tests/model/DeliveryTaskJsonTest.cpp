/*
 * Checks that delivery tasks survive the trip to JSON text and back, and that damaged text is
 * refused with a precise error. The fixtures are a minimal record in text form, which tests alter
 * key by key or by replacing substrings, and a richly filled task built in memory. Valid lists are
 * encoded, decoded and encoded again; faulty ones go through decodingErrorOf, which also decodes
 * the text in small pieces and expects the same message. The later tables cover number limits,
 * malformed syntax and which of several faults in a long list is reported.
 */
#include "model/DeliveryTask.h"

#include "common/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>

// Failures print the task's JSON form.
void PrintTo(const DeliveryTask &task, std::ostream *stream)
{
    *stream << DeliveryTask::encodeList({task}).constData();
}

namespace {

// Too large for a double to hold exactly, as is the nanosecond date below. A reader or writer that
// passed integers through double would change their last digits, and the round trip tests would
// fail.
constexpr qint64 pastedMessageID = -5010229573455851542;
constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
constexpr qint64 int64Min = std::numeric_limits<qint64>::min();
constexpr qint64 nanosecondDatabaseDate = 736123456789012345; // a Messages date in nanoseconds

QDateTime utc(qint64 secondsSinceEpoch)
{
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, QTimeZone::utc());
}

// Takes the text with or without braces; both forms are used below. Unreadable text would give a
// null UUID and not an error.
QUuid uuid(const char *text)
{
    return QUuid::fromString(QLatin1String(text));
}

// Holds just the eight required keys. Other tests replace the exact substrings `"messageID": 42`
// and `"sender": "12368",`, so the spelling, the blanks and the comma matter: a replacement that
// finds nothing leaves the record valid, and the test no longer exercises its fault.
const char *minimalRecord = R"({
    "auditNote": "",
    "documents": [],
    "id": "6F9619FF-8B86-D011-B42D-00C04FC964FF",
    "manualReviewLocked": false,
    "messageID": 42,
    "receivedAt": "2024-05-06T07:08:09Z",
    "sender": "12368",
    "status": "readyToDownload"
})";

// Gives a list with one task, the minimal record with a single key changed. An undefined value
// removes the key, while a JSON null is inserted as null; the decoder treats these two cases
// differently for required keys.
QByteArray minimalWith(const QString &key, const QJsonValue &value)
{
    QJsonObject object = QJsonDocument::fromJson(minimalRecord).object();
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    return QJsonDocument(QJsonArray{object}).toJson();
}

DeliveryDocument document(const char *id, const char *name)
{
    return DeliveryDocument{.id = uuid(id),
                            .name = QString::fromUtf8(name),
                            .sha256 = QString(64, QLatin1Char('a')),
                            .localPath = QStringLiteral("/data/DownloadStaging/") + QString::fromUtf8(name)};
}

// Fills 36 top-level keys, the number the round trip test counts, so a new stored field belongs
// here and in that count. Several values look empty but must still be written: the false flags,
// the empty filedDocuments list and finalIgnoredAt at second 0. A writer that skipped such values
// would turn "present" into "absent".
DeliveryTask fullTask()
{
    // This document is reused in several lists, and its id also links the summons and the calendar
    // record to it.
    const DeliveryDocument staged = document("{11111111-2222-3333-4444-555555555555}", "传票.pdf");
    const DeliveryDocument bare{.id = uuid("{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}"), .name = QStringLiteral("b.pdf")};
    return DeliveryTask{
        .id = uuid("{0f0e0d0c-0b0a-0908-0706-050403020100}"),
        .messageID = pastedMessageID,
        .receivedAt = utc(1714979289),
        .sender = QStringLiteral("12368"),
        .courtName = QStringLiteral("北京市朝阳区人民法院"),
        .caseNumber = QStringLiteral("（2024）京0105民初12345号"),
        .partyNames = QStringList{QStringLiteral("张三"), QStringLiteral("某某有限公司")},
        .originalURL = QStringLiteral("https://zxfw.court.gov.cn/zxfw/#/pagesAjkj/app/wssd/index?qdbh=a&sdbh=b&sdsin=c"),
        .sourceMessageBody = QStringLiteral("【北京法院】\"引号\" \\ 反斜杠\n换行\t制表"),
        .messageBody = QStringLiteral("正文"),
        .messageDocumentTitle = QStringLiteral("开庭通知"),
        .messageDocumentRescanDetectedAt = utc(1714979300),
        .finalIgnoredAt = utc(0),
        .multipartMessageIDs = QList<qint64>{int64Max, 1, nanosecondDatabaseDate, int64Min},
        .mergedIntoMessageID = int64Max,
        .status = DeliveryTaskStatus::completed,
        .matchedCasePath = QStringLiteral("/Users/u/案件/（2024）京0105民初12345号 张三"),
        .archiveDirectoryBookmarkData = QByteArray("\x00\xff\x10 bookmark", 12),
        .matchBasis = CaseMatchBasis::caseNumberAndParty,
        .matchedPartyNames = QStringList{QStringLiteral("张三")},
        .reviewReason = QStringLiteral("12368 短信正文无法可靠解析"),
        .documents = {staged, bare},
        .archiveSourceDocuments = QList<DeliveryDocument>{staged},
        .filedDocuments = QList<DeliveryDocument>{},
        .archiveDirectoryRecords = QList<CaseArchiveDirectoryRecord>{
            {.id = uuid("{99999999-8888-7777-6666-555555555555}"),
             .directoryPath = QStringLiteral("/Users/u/案件/甲"),
             .documents = {staged},
             .filedAt = utc(1714980000),
             .operation = CaseArchiveOperation::initialArchive},
            {.id = uuid("{99999999-8888-7777-6666-555555555556}"),
             .directoryPath = QStringLiteral("/Users/u/案件/乙"),
             .operation = CaseArchiveOperation::correctiveRearchive}},
        .auditNote = QStringLiteral("已归档 1 份文书"),
        .manualReviewLocked = true,
        .archiveFailureRetryable = false,
        .archiveFailureCategory = CaseArchiveFailureCategory::targetSafety,
        .archiveAuditComplete = false,
        .pendingArchiveAuditEvents = QList<AuditEvent>{
            {.id = uuid("{12345678-1234-1234-1234-123456789abc}"),
             .occurredAt = utc(1714980001),
             .kind = AuditEventKind::documentArchiveConflictPreserved,
             .outcome = AuditOutcome::stopped,
             .taskID = uuid("{0f0e0d0c-0b0a-0908-0706-050403020100}"),
             .messageRowID = int64Min,
             .caseNumber = QStringLiteral("（2024）京0105民初12345号"),
             .documentName = QStringLiteral("传票.pdf"),
             .matchCount = 2,
             .matchBasis = CaseMatchBasis::manualArchiveDirectory,
             .archiveOperation = CaseArchiveOperation::correctiveRearchive}},
        .source = DeliveryTaskSource::pastedText,
        .summons = QList<CourtSummonsInformation>{
            {.id = staged.id,
             .documentName = staged.name,
             .sourcePDFPath = staged.localPath,
             .textSource = SummonsTextSource::opticalCharacterRecognition,
             .caseNumber = QStringLiteral("（2024）京0105民初12345号"),
             .cause = QStringLiteral("合同纠纷"),
             .summonedPerson = QStringLiteral("张三"),
             .hearingPurpose = QStringLiteral("开庭"),
             .startAt = utc(1717462800),
             .venue = QStringLiteral("第一法庭"),
             .courtName = QStringLiteral("北京市朝阳区人民法院"),
             .judge = QStringLiteral("李四"),
             .clerk = QStringLiteral("王五"),
             .phone = QStringLiteral("010-12345678"),
             .courtAddress = QStringLiteral("北京市朝阳区"),
             .reviewReason = QStringLiteral("缺少开庭时间")}},
        .hearingCalendarRecords = QList<HearingCalendarRecord>{
            {.summonsID = staged.id,
             .documentName = staged.name,
             .status = HearingCalendarWriteStatus::alreadyExists,
             .detail = QStringLiteral("日历中已有相同日程"),
             .eventIdentifier = QStringLiteral("event-1"),
             .calendarName = QStringLiteral("开庭"),
             .calendarSource = QStringLiteral("iCloud"),
             .processedAt = utc(1714980002)}},
        .downloadFailureDetail = QStringLiteral("下载内容未通过 PDF 文件校验，已停止保存。"),
        .downloadFailureRetryable = false,
    };
}

// Works only on indented output. Deeper keys have more than eight leading blanks, so the quote
// does not follow in the right place and they are passed over. Line feeds inside strings are
// written as escapes and cannot start a false match.
QStringList topLevelKeys(const QByteArray &taskFile)
{
    // The file is an array of objects, so a task's own keys stand at the second indentation level.
    static const QRegularExpression key(QStringLiteral("^        \"([A-Za-z0-9]+)\":"),
                                        QRegularExpression::MultilineOption);
    QStringList keys;
    for (auto match = key.globalMatch(QString::fromUtf8(taskFile)); match.hasNext();)
        keys.append(match.next().captured(1));
    return keys;
}

// The list as the task file is read at start-up: a piece at a time, here at most `step` bytes per read,
// so that elements, lines and escapes are cut everywhere.
QList<DeliveryTask> decodedInPieces(const QByteArray &bytes, qint64 step)
{
    return DeliveryTask::decodeList([&bytes, step](char *into, qint64 count, qint64 offset) {
        // Returning 0 tells the decoder that the input has ended. With 10 bytes and a step of 7,
        // offset 0 gives 7 bytes, offset 7 gives the remaining 3, and offset 10 gives 0. The lower
        // bound keeps an offset past the end from yielding a negative count.
        const qint64 got = std::clamp<qint64>(bytes.size() - offset, 0, std::min(count, step));
        std::memcpy(into, bytes.constData() + offset, size_t(got));
        return got;
    });
}

// Runs the decoder and hands back the error for closer inspection, which EXPECT_THROW does not
// offer. Only DecodingError is caught; another exception type leaves this function and fails the
// test.
DecodingError decodingErrorOf(const std::function<QList<DeliveryTask>()> &decode)
{
    try {
        decode();
    } catch (const DecodingError &error) {
        return error;
    }
    // ADD_FAILURE is used because the fatal FAIL() cannot stand in a function that returns a
    // value. The error returned next is a filler: its case may happen to match what the caller
    // expects, but the test has already been marked as failed.
    ADD_FAILURE() << "decoding succeeded";
    return DecodingError(DecodingError::Case::dataCorrupted, {});
}

// The failure of the whole text, after checking that reading it in pieces fails alike.
DecodingError decodingErrorOf(const QByteArray &bytes)
{
    // The lambda selects the std::function overload above, so this is not a recursive call.
    const DecodingError whole = decodingErrorOf([&bytes] { return DeliveryTask::decodeList(bytes); });
    // A step of 1 cuts after every byte, even inside a multi-byte character or an escape; 7 cuts
    // at shifting places in the lines; 4096 delivers many lines at once, or a short text whole.
    for (const qint64 step : {1, 7, 4096}) {
        const DecodingError pieces = decodingErrorOf([&bytes, step] { return decodedInPieces(bytes, step); });
        // Only the messages are compared here. Callers check the case and the path on the returned
        // error, which comes from decoding the whole text.
        EXPECT_EQ(pieces.message(), whole.message()) << step << " bytes per read";
    }
    return whole;
}

} // namespace

TEST(DeliveryTaskJsonTest, MinimalRecordReadsWithEverythingElseAbsentAndWritesTheEightKeysAgain)
{
    const QList<DeliveryTask> tasks = DeliveryTask::decodeList(QByteArray("[") + minimalRecord + "]");
    ASSERT_EQ(tasks.size(), 1);
    // The fields not named keep their defaults, so the comparison also shows that absent keys
    // leave no trace in the task.
    const DeliveryTask expected{.id = uuid("{6f9619ff-8b86-d011-b42d-00c04fc964ff}"),
                                .messageID = 42,
                                .receivedAt = utc(1714979289),
                                .sender = QStringLiteral("12368"),
                                .status = DeliveryTaskStatus::readyToDownload};
    EXPECT_EQ(tasks.first(), expected);

    const QByteArray written = DeliveryTask::encodeList(tasks);
    // The empty note, the empty document list and the false lock are written although they equal
    // the defaults, because a record without these keys is refused on reading.
    EXPECT_EQ(topLevelKeys(written),
              (QStringList{QStringLiteral("auditNote"), QStringLiteral("documents"), QStringLiteral("id"),
                           QStringLiteral("manualReviewLocked"), QStringLiteral("messageID"),
                           QStringLiteral("receivedAt"), QStringLiteral("sender"), QStringLiteral("status")}));
    // QUuid's own text form is lower case with braces, so the writer has to convert it.
    EXPECT_TRUE(written.contains("\"id\": \"6F9619FF-8B86-D011-B42D-00C04FC964FF\""));
    // Absent optional values are left out and not written as null.
    EXPECT_FALSE(written.contains("null"));
    // Encoding what was just read must give the same bytes, so loading and saving a file without
    // changes does not alter it.
    EXPECT_EQ(DeliveryTask::encodeList(DeliveryTask::decodeList(written)), written);
}

TEST(DeliveryTaskJsonTest, FullTaskRoundTripsByteStableWithExactIntegersAndSortedKeys)
{
    const DeliveryTask task = fullTask();
    const QByteArray written = DeliveryTask::encodeList({task});

    const QStringList keys = topLevelKeys(written);
    // A field added to the stored form and set in fullTask() changes this number.
    EXPECT_EQ(keys.size(), 36);
    QStringList sorted = keys;
    sorted.sort();
    EXPECT_EQ(keys, sorted);

    // The comma after the digits makes sure the number ends there, with no fraction or exponent
    // behind it.
    EXPECT_TRUE(written.contains("\"messageID\": -5010229573455851542,"));
    EXPECT_TRUE(written.contains("9223372036854775807"));
    EXPECT_TRUE(written.contains("-9223372036854775808"));
    EXPECT_TRUE(written.contains("736123456789012345"));
    // The 12 bytes become 16 Base64 characters. The first group, "AP8Q", stands for 00 FF 10,
    // which shows that the leading zero byte did not end the data early.
    EXPECT_TRUE(written.contains("\"archiveDirectoryBookmarkData\": \"AP8QIGJvb2ttYXJr\""));
    EXPECT_TRUE(written.contains("\"receivedAt\": \"2024-05-06T07:08:09Z\""));
    EXPECT_TRUE(written.contains("\"id\": \"0F0E0D0C-0B0A-0908-0706-050403020100\""));
    EXPECT_FALSE(written.contains("null"));

    const QList<DeliveryTask> read = DeliveryTask::decodeList(written);
    ASSERT_EQ(read.size(), 1);
    // Compares the task as a whole; the next check repeats the integers alone, so that their
    // exactness does not rest on the equality of DeliveryTask.
    EXPECT_EQ(read.first(), task);
    EXPECT_EQ(read.first().multipartMessageIDs, (QList<qint64>{int64Max, 1, nanosecondDatabaseDate, int64Min}));
    EXPECT_EQ(DeliveryTask::encodeList(read), written);
}

TEST(DeliveryTaskJsonTest, ListOfTasksDecodesEqualFieldByField)
{
    // Stands between two full tasks, so values left over from the element before it would show up
    // as a difference. Its status is not set and has to survive as the default.
    DeliveryTask minimal{.id = QUuid::createUuid(), .messageID = 7, .receivedAt = utc(1700000000),
                         .sender = QStringLiteral("12368")};
    const QList<DeliveryTask> tasks{fullTask(), minimal, fullTask()};
    EXPECT_EQ(DeliveryTask::decodeList(DeliveryTask::encodeList(tasks)), tasks);
    EXPECT_EQ(DeliveryTask::decodeList(DeliveryTask::encodeList({})), QList<DeliveryTask>{});
    for (const qint64 step : {1, 7, 4096}) {
        // Many steps end in the middle of an element, so the decoder has to join the rest of one
        // read with the start of the next.
        EXPECT_EQ(decodedInPieces(DeliveryTask::encodeList(tasks), step), tasks) << step << " bytes per read";
        EXPECT_EQ(decodedInPieces(DeliveryTask::encodeList({}), step), QList<DeliveryTask>{});
        // A list written on one line holds no line feed to cut at.
        const QByteArray oneLine = QJsonDocument::fromJson(DeliveryTask::encodeList(tasks)).toJson(QJsonDocument::Compact);
        EXPECT_EQ(decodedInPieces(oneLine, step), tasks) << step << " bytes per read";
    }
}

// With no line feed to cut at, a list longer than one read is held until it ends.
TEST(DeliveryTaskJsonTest, ListOnOneLineLongerThanOneReadIsReadWhole)
{
    const QByteArray record = QJsonDocument::fromJson(minimalRecord).toJson(QJsonDocument::Compact);
    // The division gives about as many records as fit into one read, and 1000 more push the text
    // beyond it. If a record had 200 bytes and a read 1,000,000, the count would be 5000 + 1000 =
    // 6000.
    const qsizetype count = JsonTree::bytesPerRead / record.size() + 1000;
    QByteArray text("[");
    for (qsizetype index = 0; index < count; ++index)
        text += (index > 0 ? "," : "") + record;
    text += "]";
    // Guards the premise of the test: were the text shorter than one read, the decoding below
    // would succeed without ever having to hold a partial list.
    ASSERT_GT(text.size(), JsonTree::bytesPerRead);
    const QList<DeliveryTask> tasks = decodedInPieces(text, JsonTree::bytesPerRead);
    EXPECT_EQ(tasks.size(), count);
    EXPECT_EQ(tasks, DeliveryTask::decodeList(text));
}

TEST(DeliveryTaskJsonTest, NullReadsAsAbsentAndUnknownKeysAreIgnored)
{
    // Null counts as absent only for optional keys such as these two. For a required key it is a
    // type mismatch, as nullRequiredSender among the reject rows shows.
    QJsonObject object = QJsonDocument::fromJson(minimalRecord).object();
    object.insert(QStringLiteral("courtName"), QJsonValue::Null);
    object.insert(QStringLiteral("summons"), QJsonValue::Null);
    object.insert(QStringLiteral("futureField"), QJsonObject{{QStringLiteral("x"), 1}});
    const QList<DeliveryTask> tasks = DeliveryTask::decodeList(QJsonDocument(QJsonArray{object}).toJson());
    ASSERT_EQ(tasks.size(), 1);
    EXPECT_FALSE(tasks.first().courtName.has_value());
    EXPECT_FALSE(tasks.first().summons.has_value());
    const QByteArray written = DeliveryTask::encodeList(tasks);
    EXPECT_FALSE(written.contains("courtName"));
    // Unknown keys are not carried along, so reading and saving a list loses them.
    EXPECT_FALSE(written.contains("futureField"));
}

TEST(DeliveryTaskJsonTest, DateWithMillisecondsIsWrittenAsWholeSecond)
{
    // The time is cut and not rounded: 999 ms after second 1714979289 still reads back as
    // 1714979289. The writer has to drop the fraction, since the decoder refuses a date with
    // fractional seconds.
    DeliveryTask task{.id = QUuid::createUuid(), .receivedAt = utc(1714979289).addMSecs(999)};
    const DeliveryTask read = DeliveryTask::decodeList(DeliveryTask::encodeList({task})).first();
    EXPECT_EQ(read.receivedAt, utc(1714979289));
}

struct StatusRow {
    const char *name;
    const char *stored;
    DeliveryTaskStatus status;
};

// The first five rows are the current values and map to themselves. The four legacy words all read
// as pendingReview.
const StatusRow statusRows[] = {
    {.name = "pendingReview", .stored = "pendingReview", .status = DeliveryTaskStatus::pendingReview},
    {.name = "readyToDownload", .stored = "readyToDownload", .status = DeliveryTaskStatus::readyToDownload},
    {.name = "downloaded", .stored = "downloaded", .status = DeliveryTaskStatus::downloaded},
    {.name = "completed", .stored = "completed", .status = DeliveryTaskStatus::completed},
    {.name = "ignored", .stored = "ignored", .status = DeliveryTaskStatus::ignored},
    {.name = "legacyDiscovered", .stored = "discovered", .status = DeliveryTaskStatus::pendingReview},
    {.name = "legacyParsed", .stored = "parsed", .status = DeliveryTaskStatus::pendingReview},
    {.name = "legacyMatched", .stored = "matched", .status = DeliveryTaskStatus::pendingReview},
    {.name = "legacyFailed", .stored = "failed", .status = DeliveryTaskStatus::pendingReview},
};

class DeliveryTaskStatusTest : public testing::TestWithParam<StatusRow> {};

TEST_P(DeliveryTaskStatusTest, ReadsAndWritesTheCurrentRawValue)
{
    const StatusRow &row = GetParam();
    const QList<DeliveryTask> tasks
        = DeliveryTask::decodeList(minimalWith(QStringLiteral("status"), QString::fromUtf8(row.stored)));
    ASSERT_EQ(tasks.size(), 1);
    EXPECT_EQ(tasks.first().status, row.status);
    // Looks for the current word and not the stored one, so a legacy "parsed" is replaced by
    // "pendingReview" the next time the list is saved.
    EXPECT_TRUE(DeliveryTask::encodeList(tasks).contains("\"status\": \"" + rawValue(row.status).toUtf8() + "\""));
}

INSTANTIATE_TEST_SUITE_P(Rows, DeliveryTaskStatusTest, testing::ValuesIn(statusRows),
                         [](const testing::TestParamInfo<StatusRow> &info) { return info.param.name; });

TEST(DeliveryTaskJsonTest, UnknownStatusFailsWithTheFixedDescription)
{
    const DecodingError error = decodingErrorOf(minimalWith(QStringLiteral("status"), QStringLiteral("archived")));
    EXPECT_EQ(error.errorCase(), DecodingError::Case::dataCorrupted);
    // The message includes the refused word, so both the fixed wording and the inserted value are
    // compared.
    EXPECT_EQ(error.message(), QStringLiteral("未知送达任务状态：archived"));
    EXPECT_EQ(error.codingPath(), QStringLiteral("[0].status"));
    // Outside decoding only the five current values are statuses.
    EXPECT_FALSE(fromRawValue<DeliveryTaskStatus>(QStringLiteral("matched")).has_value());
}

struct RejectRow {
    const char *name;
    const char *key;
    QJsonValue value; // undefined: the key is removed
    DecodingError::Case errorCase;
    const char *codingPath;
};

// The rows follow one scheme. A missing key gives keyNotFound; a value of the wrong JSON type,
// null included, gives typeMismatch; a value of the right type with unusable content gives
// dataCorrupted. So the text "42" as messageID is a mismatch, while the number 1.5 is corrupt. The
// path starts at [0] because minimalWith() builds a list of one, and for nested records it
// continues down to the inner key.
const RejectRow rejectRows[] = {
    {"missingId", "id", QJsonValue::Undefined, DecodingError::Case::keyNotFound, "[0].id"},
    {"missingMessageID", "messageID", QJsonValue::Undefined, DecodingError::Case::keyNotFound, "[0].messageID"},
    {"missingReceivedAt", "receivedAt", QJsonValue::Undefined, DecodingError::Case::keyNotFound, "[0].receivedAt"},
    {"missingSender", "sender", QJsonValue::Undefined, DecodingError::Case::keyNotFound, "[0].sender"},
    {"missingStatus", "status", QJsonValue::Undefined, DecodingError::Case::keyNotFound, "[0].status"},
    {"missingDocuments", "documents", QJsonValue::Undefined, DecodingError::Case::keyNotFound, "[0].documents"},
    {"missingAuditNote", "auditNote", QJsonValue::Undefined, DecodingError::Case::keyNotFound, "[0].auditNote"},
    {"missingLock", "manualReviewLocked", QJsonValue::Undefined, DecodingError::Case::keyNotFound,
     "[0].manualReviewLocked"},
    {"nullRequiredSender", "sender", QJsonValue::Null, DecodingError::Case::typeMismatch, "[0].sender"},
    {"fractionalSecondDate", "receivedAt", QStringLiteral("2024-05-06T07:08:09.500Z"),
     DecodingError::Case::dataCorrupted, "[0].receivedAt"},
    {"dateWithoutZone", "finalIgnoredAt", QStringLiteral("2024-05-06T07:08:09"), DecodingError::Case::dataCorrupted,
     "[0].finalIgnoredAt"},
    {"messageIDAsText", "messageID", QStringLiteral("42"), DecodingError::Case::typeMismatch, "[0].messageID"},
    {"fractionalMessageID", "messageID", 1.5, DecodingError::Case::dataCorrupted, "[0].messageID"},
    {"lockAsNumber", "manualReviewLocked", 0, DecodingError::Case::typeMismatch, "[0].manualReviewLocked"},
    {"badUuid", "id", QStringLiteral("not-a-uuid"), DecodingError::Case::dataCorrupted, "[0].id"},
    {"bracedUuid", "id", QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"), DecodingError::Case::dataCorrupted,
     "[0].id"},
    {"unknownSource", "source", QStringLiteral("clipboard"), DecodingError::Case::dataCorrupted, "[0].source"},
    {"unknownMatchBasis", "matchBasis", QStringLiteral("folder"), DecodingError::Case::dataCorrupted,
     "[0].matchBasis"},
    {"unknownFailureCategory", "archiveFailureCategory", QStringLiteral("disk"), DecodingError::Case::dataCorrupted,
     "[0].archiveFailureCategory"},
    {"badBase64", "archiveDirectoryBookmarkData", QStringLiteral("not base64!"), DecodingError::Case::dataCorrupted,
     "[0].archiveDirectoryBookmarkData"},
    {"documentWithoutName", "documents", QJsonArray{QJsonObject{{QStringLiteral("id"),
                                                                 QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF")}}},
     DecodingError::Case::keyNotFound, "[0].documents[0].name"},
    {"recordWithoutOperation", "archiveDirectoryRecords",
     QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF")},
                            {QStringLiteral("directoryPath"), QStringLiteral("/a")},
                            {QStringLiteral("documents"), QJsonArray{}}}},
     DecodingError::Case::keyNotFound, "[0].archiveDirectoryRecords[0].operation"},
    {"hearingRecordWithUnknownStatus", "hearingCalendarRecords",
     QJsonArray{QJsonObject{{QStringLiteral("summonsID"), QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF")},
                            {QStringLiteral("documentName"), QStringLiteral("a.pdf")},
                            {QStringLiteral("status"), QStringLiteral("written")},
                            {QStringLiteral("detail"), QStringLiteral("")},
                            {QStringLiteral("processedAt"), QStringLiteral("2024-05-06T07:08:09Z")}}},
     DecodingError::Case::dataCorrupted, "[0].hearingCalendarRecords[0].status"},
};

class DeliveryTaskRejectTest : public testing::TestWithParam<RejectRow> {};

TEST_P(DeliveryTaskRejectTest, FailsNamingTheCodingPath)
{
    const RejectRow &row = GetParam();
    // Going through decodingErrorOf means that each row is also decoded in pieces.
    const DecodingError error = decodingErrorOf(minimalWith(QString::fromUtf8(row.key), row.value));
    EXPECT_EQ(error.errorCase(), row.errorCase);
    EXPECT_EQ(error.codingPath(), QString::fromUtf8(row.codingPath));
}

INSTANTIATE_TEST_SUITE_P(Rows, DeliveryTaskRejectTest, testing::ValuesIn(rejectRows),
                         [](const testing::TestParamInfo<RejectRow> &info) { return info.param.name; });

TEST(DeliveryTaskJsonTest, FileThatIsNotAnArrayOfTasksFails)
{
    // Valid JSON of the wrong shape is a type mismatch, at the top level as well as for an
    // element; text that ends before a value is complete, the empty text included, is corrupt
    // data.
    EXPECT_EQ(decodingErrorOf("{}").errorCase(), DecodingError::Case::typeMismatch);
    EXPECT_EQ(decodingErrorOf("[1]").errorCase(), DecodingError::Case::typeMismatch);
    EXPECT_EQ(decodingErrorOf("[").errorCase(), DecodingError::Case::dataCorrupted);
    EXPECT_EQ(decodingErrorOf("").errorCase(), DecodingError::Case::dataCorrupted);
}

namespace {

// Every character class the writer treats apart: quotes, backslashes, control characters, DEL,
// two- and three-byte UTF-8, a surrogate pair, and lone surrogates of both kinds.
QString awkwardText()
{
    // The order of the last characters matters. 0xD800 is followed by a letter, 0xDC00 has no high
    // half before it, and 0xD83D ends the text. With the last two swapped they would form a valid
    // pair, and the lone cases would be lost.
    QString text = QStringLiteral("\"\\/\b\f\n\r\t\x01\x1f\x7f é ✓ 法院 ");
    text += QString::fromUtf8("😀");
    text += QChar(0xD800);
    text += QLatin1Char('a');
    text += QChar(0xDC00);
    text += QChar(0xD83D);
    return text;
}

// The same tasks as Qt's JSON writer lays them out: the form the task file had before.
QByteArray qtLayout(const QByteArray &written)
{
    // Parsing and writing again changes nothing exactly when the input already has Qt's layout, so
    // comparing the input with this result tests indentation, escapes and key order together. It
    // cannot detect a wrong value, which is why the caller also decodes and compares the tasks.
    return QJsonDocument::fromJson(written).toJson(QJsonDocument::Indented);
}

} // namespace

TEST(DeliveryTaskJsonTest, WriterGivesQtsBytesForRichTasks)
{
    DeliveryTask awkward = fullTask();
    awkward.sourceMessageBody = awkwardText();
    // The null string is written as an empty one. Both compare equal in Qt, so the later
    // comparison still holds.
    awkward.partyNames = QStringList{awkwardText(), QString()};
    awkward.archiveDirectoryRecords->first().documents.first().name = awkwardText();
    // An empty but present list has to remain distinct from an absent one, just as an empty
    // filedDocuments does in fullTask().
    awkward.multipartMessageIDs = QList<qint64>{};
    // The receivedAt value lies one day before the epoch, 1969-12-31, so the date code also meets
    // a negative second count.
    const DeliveryTask minimal{.id = QUuid::createUuid(), .messageID = 0, .receivedAt = utc(-86400),
                               .sender = QString()};
    const QList<DeliveryTask> tasks{fullTask(), awkward, minimal};

    const QByteArray written = DeliveryTask::encodeList(tasks);
    EXPECT_EQ(written, qtLayout(written));
    // Checks the values, which the layout comparison cannot do. The lone surrogates must come back
    // unchanged as well, though UTF-8 has no encoding for them.
    EXPECT_EQ(DeliveryTask::decodeList(written), tasks);
    EXPECT_EQ(DeliveryTask::encodeList({}), QJsonDocument(QJsonArray()).toJson(QJsonDocument::Indented));

    // The list is copied out of the temporary task. Looping directly over a member reached through
    // fullTask() could leave the loop with a destroyed list.
    const QList<AuditEvent> events = *fullTask().pendingArchiveAuditEvents;
    for (const AuditEvent &event : events) {
        const QByteArray line = event.encodeLine();
        // Compact output has no line feed at its end, so encodeLine() must not add one; whoever
        // writes several events has to separate them.
        EXPECT_EQ(line, QJsonDocument::fromJson(line).toJson(QJsonDocument::Compact));
        EXPECT_EQ(AuditEvent::decodeLine(line), event);
    }
}

// The value counts only for accepted rows; refused ones hold 0 as a filler.
struct IntegerRow {
    const char *name;
    const char *stored;
    bool accepted;
    qint64 value;
};

// The limits lie one step apart from refused neighbours: 9223372036854775807 is read,
// 9223372036854775808 is not. As doubles both would be the same number, so the decoder has to tell
// them apart by their digits. A fraction is refused unless it is zero, hence 42.0 reads as 42 and
// 42.5 fails.
const IntegerRow integerRows[] = {
    {.name = "smallest", .stored = "-9223372036854775808", .accepted = true, .value = int64Min},
    {.name = "largest", .stored = "9223372036854775807", .accepted = true, .value = int64Max},
    {.name = "belowSmallest", .stored = "-9223372036854775809", .accepted = false, .value = 0},
    {.name = "aboveLargest", .stored = "9223372036854775808", .accepted = false, .value = 0},
    {.name = "farBelow", .stored = "-99999999999999999999", .accepted = false, .value = 0},
    {.name = "fraction", .stored = "42.5", .accepted = false, .value = 0},
    {.name = "wholeWithFraction", .stored = "42.0", .accepted = true, .value = 42},
};

class StoredIntegerTest : public testing::TestWithParam<IntegerRow> {};

TEST_P(StoredIntegerTest, ReadsExactlyOrRefuses)
{
    const IntegerRow &row = GetParam();
    QByteArray bytes = QByteArray("[") + minimalRecord + "]";
    // The digits are put into the text directly because QJsonValue could not carry them: numbers
    // beyond 64 bits would become doubles, and 42.0 would be written as 42.
    bytes.replace("\"messageID\": 42", QByteArray("\"messageID\": ") + row.stored);
    if (!row.accepted) {
        EXPECT_THROW(DeliveryTask::decodeList(bytes), DecodingError);
        return;
    }
    EXPECT_EQ(DeliveryTask::decodeList(bytes).first().messageID, row.value);
}

INSTANTIATE_TEST_SUITE_P(Rows, StoredIntegerTest, testing::ValuesIn(integerRows),
                         [](const testing::TestParamInfo<IntegerRow> &info) { return info.param.name; });

struct MalformedTextRow {
    const char *name;
    const char *text;
};

// These rows ask only for a DecodingError and not for a certain case or path. In invalidUtf8, the
// byte C3 announces a two-byte character but 28 is no continuation byte. The texts must not
// contain a zero byte, since QByteArray takes their length from the terminator.
const MalformedTextRow malformedTextRows[] = {
    {.name = "trailingText", .text = "[] x"},
    {.name = "secondValue", .text = "[] []"},
    {.name = "cutOff", .text = "[{\"id\": \"6F"},
    {.name = "topLevelObject", .text = "{}"},
    {.name = "topLevelNumber", .text = "42"},
    {.name = "badEscape", .text = "[{\"auditNote\": \"\\q\"}]"},
    {.name = "shortUnicodeEscape", .text = "[{\"auditNote\": \"\\u12\"}]"},
    {.name = "invalidUtf8", .text = "[{\"auditNote\": \"\xC3\x28\"}]"},
    {.name = "missingComma", .text = "[{} {}]"},
    {.name = "scalarAmongObjects", .text = "[{}, 1]"},
    {.name = "rawLineFeedInString", .text = "[{\"auditNote\": \"a\nb\"}]"},
};

class MalformedTaskTextTest : public testing::TestWithParam<MalformedTextRow> {};

TEST_P(MalformedTaskTextTest, IsADecodingError)
{
    EXPECT_THROW(DeliveryTask::decodeList(QByteArray(GetParam().text)), DecodingError);
    // The returned error is not needed. The call is made for the check inside it, that reading in
    // pieces fails with the same message.
    decodingErrorOf(QByteArray(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Rows, MalformedTaskTextTest, testing::ValuesIn(malformedTextRows),
                         [](const testing::TestParamInfo<MalformedTextRow> &info) { return info.param.name; });

struct LongListFaultRow {
    const char *name;
    int wrongTypeAt;     // -1: none
    int missingSenderAt; // -1: none
    int missingCommaAt;  // -1: none
    DecodingError::Case errorCase;
    const char *codingPath;
};

// Each position is the index of an element. The smallest index decides the outcome: 300 beats 700
// and 900 in the first row, 700 beats 800 and 900 in the second. In the third, the comma missing
// after element 600 comes before the faults at 950 and 999, and a syntax error has an empty path.
// The last row puts its only fault in the final element, so the whole list has to be checked.
const LongListFaultRow longListFaultRows[] = {
    {"wrongTypeFirst", 300, 700, 900, DecodingError::Case::typeMismatch, "[300].messageID"},
    {"missingKeyFirst", 800, 700, 900, DecodingError::Case::keyNotFound, "[700].sender"},
    {"missingCommaFirst", 950, 999, 600, DecodingError::Case::dataCorrupted, ""},
    {"onlyTheLast", -1, 999, -1, DecodingError::Case::keyNotFound, "[999].sender"},
};

class LongListFaultTest : public testing::TestWithParam<LongListFaultRow> {};

// The elements of a long list are read on several cores; the failure reported is still the one met
// first in the order of the file.
TEST_P(LongListFaultTest, ReportsTheFirstFaultInTheOrderOfTheFile)
{
    const LongListFaultRow &row = GetParam();
    QByteArray text("[");
    for (int index = 0; index < 1000; ++index) {
        QByteArray element(minimalRecord);
        // Both replacements leave the element well-formed JSON, so these faults appear only when
        // its fields are read. An index of -1 never matches, because counting starts at 0.
        if (index == row.wrongTypeAt)
            element.replace("\"messageID\": 42", "\"messageID\": \"42\"");
        if (index == row.missingSenderAt)
            element.replace("\"sender\": \"12368\",", "");
        text += element;
        // The last element takes no comma. Leaving one out at 600 puts elements 600 and 601 side
        // by side, which breaks the syntax of the list itself.
        if (index < 999 && index != row.missingCommaAt)
            text += ",";
    }
    text += "]";
    // The same fault must also be reported when the list arrives in pieces, when a later fault may
    // not have been read yet.
    const DecodingError error = decodingErrorOf(text);
    EXPECT_EQ(error.errorCase(), row.errorCase);
    EXPECT_EQ(error.codingPath(), QString::fromUtf8(row.codingPath));
}

INSTANTIATE_TEST_SUITE_P(Rows, LongListFaultTest, testing::ValuesIn(longListFaultRows),
                         [](const testing::TestParamInfo<LongListFaultRow> &info) { return info.param.name; });

TEST(DeliveryTaskJsonTest, BlanksAroundTheListAreAllowed)
{
    // Covers blanks before, inside and after an empty list. Other text after the closing bracket
    // is refused, as trailingText and secondValue show.
    EXPECT_TRUE(DeliveryTask::decodeList(" \n[ ]\n\n").isEmpty());
}
