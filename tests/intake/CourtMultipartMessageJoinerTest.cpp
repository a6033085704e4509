/*
 * Checks how CourtMultipartMessageJoiner puts a long court message back together after it arrived
 * as several rows. The first half calls assemble with raw records and covers accepted groups, the
 * limits on time, count and length, and a table of refusals. The text helpers for overlaps, court
 * prefixes and case number keys are then tested alone. The last part gives multipartMessageIDs
 * lists of delivery tasks and checks which neighbours belong to the opened one. Times are offsets
 * from one fixed start, in milliseconds for records and seconds for tasks.
 */
#include "intake/CourtMultipartMessageJoiner.h"

#include "common/TestSupport.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

// Failure messages name the table row instead of dumping its bytes.
template <typename Row>
    requires requires(const Row &row) { row.name; }
void PrintTo(const Row &row, std::ostream *stream)
{
    *stream << row.name;
}

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Has to stay above refusalRows: globals in one source file are initialised from top to bottom,
// and that table calls part, which reads this value. The same goes for the summons texts.
const QDateTime start = QDateTime(QDate(2024, 3, 1), QTime(9, 30), QTimeZone::utc());

// The offset goes into receivedAt as an absolute time and into databaseDate as it is.
RawMessageRecord part(qint64 messageID, qint64 milliseconds, const QString &text, const char *sender = "12368")
{
    return RawMessageRecord {.messageID = messageID, .receivedAt = start.addMSecs(milliseconds),
                             .sender = u(sender), .text = text, .databaseDate = milliseconds};
}

// Breaks off in the middle of a sentence, since a first part that ends with a full stop is not
// joined. It has 127 characters.
const QString summonsFirst = u("【北京市朝阳区人民法院】张三您好，（2024）京0105民初12345号案件，本院已向你送达起诉状副本、应诉通知书、"
                               "举证通知书等诉讼文书，请你于收到本短信后及时登录人民法院在线服务平台查看。根据法律规定，"
                               "电子送达与直接送达具有同等法律效力，如你对送达地址");
// Has 39 characters after the court prefix and repeats the last two of the first part, "地址". The
// joined text is therefore 127 + 39 - 2 = 164 characters, just above the 160 that assemble needs.
const QString summonsSecond = u("【北京市朝阳区人民法院】地址确认书有异议，请在三日内与承办法官联系，联系电话010-12345678。");

TEST(CourtMultipartAssemblyTest, TwoPartsJoinOverTheRepeatedWords)
{
    const std::optional<CourtMultipartMessageAssembly> assembly = CourtMultipartMessageJoiner::assemble(
        31, {part(31, 4000, summonsSecond), part(30, 0, summonsFirst)});
    ASSERT_TRUE(assembly.has_value());
    EXPECT_EQ(assembly->primaryMessageID, 30);
    EXPECT_EQ(assembly->messageIDs, (QList<qint64> {30, 31}));
    EXPECT_EQ(assembly->body, summonsFirst + u("确认书有异议，请在三日内与承办法官联系，联系电话010-12345678。"));
    EXPECT_TRUE(assembly->body.contains(u("如你对送达地址确认书有异议")));
    EXPECT_EQ(assembly->courtName, u("北京市朝阳区人民法院"));
    EXPECT_EQ(assembly->caseNumber, u("（2024）京0105民初12345号"));
    EXPECT_EQ(assembly->partyNames, QStringList {});
    EXPECT_EQ(assembly->documentTitle, u("应诉通知书"));
}

TEST(CourtMultipartAssemblyTest, ThreePartsWithRepeatedCourtPrefixesAndFullWidthDigits)
{
    const QString first = u("【杭州市西湖区人民法院】（２０２４）浙0106执123号，你申请执行与张三、李四借款合同纠纷一案，"
                            "本院经网络查控系统查询，被执行人张三名下暂无可供执行的财产，现将执行情况告知如下："
                            "一、冻结被执行人李四名下银行存款人民币");
    // Starts with the prefix twice, and both copies go before the overlap "人民币" is looked for. The
    // third part has no prefix and overlaps this one by "财产线索，".
    const QString second = u("【杭州市西湖区人民法院】【杭州市西湖区人民法院】人民币五万元；二、查封其车辆一辆；"
                             "三、对其采取限制消费措施。如你发现其他可供执行的财产，请及时向本院提供财产线索，");
    const QString third = u("财产线索，本院将依法处理。特此告知。");
    const std::optional<CourtMultipartMessageAssembly> assembly = CourtMultipartMessageJoiner::assemble(
        101, {part(100, 0, first, "+86 12368"), part(101, 2500, second, "+86 12368"), part(102, 5000, third, "+86 12368")});
    ASSERT_TRUE(assembly.has_value());
    EXPECT_EQ(assembly->messageIDs, (QList<qint64> {100, 101, 102}));
    EXPECT_EQ(assembly->body,
              first + u("五万元；二、查封其车辆一辆；三、对其采取限制消费措施。如你发现其他可供执行的财产，"
                        "请及时向本院提供财产线索，本院将依法处理。特此告知。"));
    EXPECT_EQ(assembly->courtName, u("杭州市西湖区人民法院"));
    // The case number keeps the full-width digits of the first part.
    EXPECT_EQ(assembly->caseNumber, u("（２０２４）浙0106执123号"));
    EXPECT_EQ(assembly->partyNames, (QStringList {u("张三"), u("李四")}));
    // This title does not occur in the three texts, so it is derived from their wording.
    EXPECT_EQ(assembly->documentTitle, u("执行结果告知书"));
}

TEST(CourtMultipartAssemblyTest, ThresholdOfOneHundredSixtyCharacters)
{
    const QString head = u("【某某人民法院】（2024）京01民初1号");
    const auto assembleWithTail = [&](int tailLength) {
        // Pads the first part to exactly 80 characters. The filler differs from that of the tail,
        // so nothing overlaps and the joined length is the plain sum: 80 + 79 = 159 is refused and
        // 80 + 80 = 160 is accepted.
        const QString first = head + QString(80 - head.size(), QChar(0x7532));
        return CourtMultipartMessageJoiner::assemble(1, {part(1, 0, first), part(2, 1000, QString(tailLength, QChar(0x4E59)))});
    };
    EXPECT_FALSE(assembleWithTail(79).has_value());
    ASSERT_TRUE(assembleWithTail(80).has_value());
    EXPECT_EQ(assembleWithTail(80)->body.size(), 160);
}

struct RefusalRow {
    const char *name;
    qint64 openedMessageID;
    std::vector<RawMessageRecord> records;
};

// Between them the rows break the conditions for joining: the opened row has to be among the
// records, row numbers have to be consecutive and times not run backwards, and the first part has
// to carry the case number. In caseNumberOnlyInSecondPart the summons text is appended to the
// second part to lift the total from 78 to 205 characters, so length is not what refuses it.
const std::vector<RefusalRow> refusalRows = {
    {"singleRecord", 30, {part(30, 0, summonsFirst)}},
    {"openedRowNotRead", 29, {part(30, 0, summonsFirst), part(31, 1000, summonsSecond)}},
    {"gapAboveThirtySeconds", 30, {part(30, 0, summonsFirst), part(31, 30'100, summonsSecond)}},
    {"rowIdsNotConsecutive", 30, {part(30, 0, summonsFirst), part(32, 1000, summonsSecond)}},
    {"laterRowReceivedFirst", 30, {part(30, 1000, summonsFirst), part(31, 0, summonsSecond)}},
    {"firstPartEndsSentence", 30, {part(30, 0, summonsFirst + u("。")), part(31, 1000, summonsSecond)}},
    {"caseNumberOnlyInSecondPart", 30,
     {part(30, 0, u("【北京市朝阳区人民法院】张三您好，本院已向你送达诉讼文书，请及时查看，如你对送达地址")),
      part(31, 1000, u("确认书有异议，（2024）京0105民初12345号，请与承办法官联系。") + summonsFirst)}},
    {"differentCaseNumbers", 30,
     {part(30, 0, summonsFirst), part(31, 1000, u("【北京市朝阳区人民法院】（2024）京0105民初99号，") + summonsSecond)}},
    {"differentCourts", 30,
     {part(30, 0, summonsFirst), part(31, 1000, u("【上海市浦东新区人民法院】确认书有异议，请在三日内与承办法官联系。"))}},
    {"partWithoutReadableText", 30, {part(30, 0, summonsFirst), part(31, 1000, u("010-12345678"))}},
    {"partNotFromCourt", 30, {part(30, 0, summonsFirst), part(31, 1000, summonsSecond, "10086")}},
    {"continuationOnlyPrefix", 30, {part(30, 0, summonsFirst), part(31, 1000, u("【北京市朝阳区人民法院】"))}},
    {"sevenRecords", 30,
     {part(30, 0, summonsFirst), part(31, 1000, u("甲")), part(32, 2000, u("乙")), part(33, 3000, u("丙")),
      part(34, 4000, u("丁")), part(35, 5000, u("戊")), part(36, 6000, u("己"))}},
};

class CourtMultipartRefusalTest : public testing::TestWithParam<RefusalRow> {};

TEST_P(CourtMultipartRefusalTest, GivesNothing)
{
    const RefusalRow &row = GetParam();
    EXPECT_FALSE(CourtMultipartMessageJoiner::assemble(row.openedMessageID, QList<RawMessageRecord>(row.records.begin(), row.records.end())));
}

INSTANTIATE_TEST_SUITE_P(Rows, CourtMultipartRefusalTest, testing::ValuesIn(refusalRows),
                         [](const testing::TestParamInfo<RefusalRow> &info) { return info.param.name; });

TEST(CourtMultipartAssemblyTest, GapOfExactlyThirtySecondsJoins)
{
    // The limit is inclusive: 30,000 ms joins, while the refusal table has 30,100 ms.
    EXPECT_TRUE(CourtMultipartMessageJoiner::assemble(30, {part(30, 0, summonsFirst), part(31, 30'000, summonsSecond)}));
}

TEST(CourtMultipartAssemblyTest, SixPartsJoin)
{
    // Six is the largest group accepted; the refusal table tries seven.
    QList<RawMessageRecord> records {part(30, 0, summonsFirst)};
    // The third piece ends with "联系，" and the fourth begins with "联系电话". The comma keeps these
    // from being an overlap, so both stay in the result.
    const char *continuations[] = {"确认书有异议，", "请在三日内", "与承办法官联系，", "联系电话为", "010-12345678，谢谢。"};
    for (int index = 0; index < 5; ++index)
        records.append(part(31 + index, 1000 * (index + 1), u(continuations[index])));
    const std::optional<CourtMultipartMessageAssembly> assembly = CourtMultipartMessageJoiner::assemble(33, records);
    ASSERT_TRUE(assembly.has_value());
    EXPECT_EQ(assembly->messageIDs, (QList<qint64> {30, 31, 32, 33, 34, 35}));
    EXPECT_TRUE(assembly->body.endsWith(u("地址确认书有异议，请在三日内与承办法官联系，联系电话为010-12345678，谢谢。")));
}

struct OverlapRow {
    const char *name;
    QString first;
    QString second;
    QString joined;
};

QString repeated(const char *utf8, int count)
{
    return u(utf8).repeated(count);
}

// The overlap is the longest match of up to 80 characters, taken after both sides are trimmed. The
// 81-character row starts its repeated stretch with the single "甲", so no shorter match exists and
// the text appears twice. For "甲乙甲乙" the four-character match has to win, since the two-character
// one would leave an extra "甲乙". Characters are counted as the reader sees them: e with a
// combining accent is one, and an accent alone does not match the end of such a pair.
const std::vector<OverlapRow> overlapRows = {
    {"twoCharacters", u("请核对送达地址"), u("地址确认书"), u("请核对送达地址确认书")},
    {"none", u("第一部分"), u("第二部分"), u("第一部分第二部分")},
    {"trimmedFirst", u(" 甲乙 \n"), u("\u3000乙丙 "), u("甲乙丙")},
    {"eightyCharacters", u("前") + u("甲") + repeated("乙", 79), u("甲") + repeated("乙", 79) + u("后"),
     u("前") + u("甲") + repeated("乙", 79) + u("后")},
    {"eightyOneCharactersNotLookedFor", u("前") + u("甲") + repeated("乙", 80), u("甲") + repeated("乙", 80) + u("后"),
     u("前") + u("甲") + repeated("乙", 80) + u("甲") + repeated("乙", 80) + u("后")},
    {"longestWins", u("甲乙甲乙"), u("甲乙甲乙丙"), u("甲乙甲乙丙")},
    {"wholeSecond", u("甲乙丙"), u("乙丙"), u("甲乙丙")},
    {"emptySecond", u("甲"), u(""), u("甲")},
    {"combiningMarkIsOneCharacter", u("cafe\u0301"), u("e\u0301s"), u("cafe\u0301s")},
    {"noSplitInsideCharacter", u("xe\u0301"), u("\u0301y"), u("xe\u0301\u0301y")},
};

class JoinWithOverlapTest : public testing::TestWithParam<OverlapRow> {};

TEST_P(JoinWithOverlapTest, Joins)
{
    const OverlapRow &row = GetParam();
    EXPECT_EQ(CourtMultipartMessageJoiner::joinWithOverlap(row.first, row.second), row.joined);
}

INSTANTIATE_TEST_SUITE_P(Rows, JoinWithOverlapTest, testing::ValuesIn(overlapRows),
                         [](const testing::TestParamInfo<OverlapRow> &info) { return info.param.name; });

TEST(StripCourtPrefixTest, RemovesOnlyTheNamedCourtsPrefixes)
{
    const std::optional<QString> court = u("某某人民法院");
    EXPECT_EQ(CourtMultipartMessageJoiner::stripCourtPrefix(u(" 【某某人民法院】 【某某人民法院】正文"), court), u("正文"));
    EXPECT_EQ(CourtMultipartMessageJoiner::stripCourtPrefix(u("【另一人民法院】正文"), court), u("【另一人民法院】正文"));
    // Without a court name, leading prefixes of any court are removed, including several different
    // ones.
    EXPECT_EQ(CourtMultipartMessageJoiner::stripCourtPrefix(u("【甲地法院】\u3000【乙地人民法院】正文"), std::nullopt), u("正文"));
    // A text that is nothing but the prefix becomes empty, which is how assemble meets a part with
    // no content of its own.
    EXPECT_EQ(CourtMultipartMessageJoiner::stripCourtPrefix(u("【某某人民法院】"), court), QString());
}

TEST(NormalizedKeyTest, ComparesCaseNumbersAcrossSpellings)
{
    // Half-width parentheses become full-width and whitespace is removed, inside the number as
    // well as around it. The result is meant for comparing, not for display.
    EXPECT_EQ(CourtMultipartMessageJoiner::normalizedKey(u(" (2024) 京0105民初1号\n")), u("（2024）京0105民初1号"));
    EXPECT_EQ(CourtMultipartMessageJoiner::normalizedKey(u("   ")), std::nullopt);
    EXPECT_EQ(CourtMultipartMessageJoiner::normalizedKey(std::nullopt), std::nullopt);
}

// Each call draws a new random id, so two calls with the same numbers give different tasks, while
// a copy keeps the id.
DeliveryTask task(qint64 messageID, qint64 seconds)
{
    DeliveryTask made;
    made.id = QUuid::createUuid();
    made.messageID = messageID;
    made.receivedAt = start.addSecs(seconds);
    made.sender = QStringLiteral("12368");
    return made;
}

QList<qint64> idsFor(const DeliveryTask &opened, const QList<DeliveryTask> &tasks)
{
    return CourtMultipartMessageJoiner::multipartMessageIDs(opened, tasks);
}

TEST(MultipartMessageIDsTest, JoinedBeforeIsReturnedAsIs)
{
    DeliveryTask joined = task(10, 0);
    joined.multipartMessageIDs = QList<qint64> {10, 11};
    // Rows 9 and 12 would fit by number and time, but a group that is already recorded is not
    // worked out again.
    EXPECT_EQ(idsFor(joined, {joined, task(9, -1), task(11, 1), task(12, 2)}), (QList<qint64> {10, 11}));
}

TEST(MultipartMessageIDsTest, LinkedOrPastedTasksStandAlone)
{
    DeliveryTask linked = task(10, 0);
    linked.originalURL = u("https://zxfw.court.gov.cn/zxfw/");
    // A task that has its link is complete, so its close neighbours are ignored.
    EXPECT_EQ(idsFor(linked, {linked, task(9, -1), task(11, 1)}), QList<qint64> {10});
    DeliveryTask pasted = task(10, 0);
    pasted.source = DeliveryTaskSource::pastedText;
    EXPECT_EQ(idsFor(pasted, {pasted, task(9, -1), task(11, 1)}), QList<qint64> {10});
    // The numbers -5 and -4 are consecutive and one second apart, yet a negative row number is
    // enough to keep the task alone, even without the pasted source.
    DeliveryTask negative = task(-5, 0);
    EXPECT_EQ(idsFor(negative, {negative, task(-4, 1)}), QList<qint64> {-5});
}

TEST(MultipartMessageIDsTest, GroupEndsAtAGapOverThirtySeconds)
{
    const DeliveryTask first = task(20, 0);
    // The list is out of order on purpose. Sorted by row, the gaps are 12 and 33 seconds, so the
    // run breaks between 21 and 22, and 22 stands alone when it is the opened task.
    const QList<DeliveryTask> tasks {task(22, 45), first, task(21, 12)};
    EXPECT_EQ(idsFor(first, tasks), (QList<qint64> {20, 21}));
    EXPECT_EQ(idsFor(tasks[0], tasks), QList<qint64> {22});

    DeliveryTask exactly = task(31, 30);
    DeliveryTask over = task(41, 0);
    // Set in milliseconds because task takes whole seconds, and the limit has to be passed by less
    // than one.
    over.receivedAt = start.addMSecs(30'100);
    EXPECT_EQ(idsFor(exactly, {task(30, 0), exactly}), (QList<qint64> {30, 31}));
    EXPECT_EQ(idsFor(over, {task(40, 0), over}), QList<qint64> {41});
    // Row 51 was received before row 50, so the two are not parts of one message.
    EXPECT_EQ(idsFor(task(51, -1), {task(50, 0), task(51, -1)}), QList<qint64> {51});
}

TEST(MultipartMessageIDsTest, OtherSenderBreaksTheRun)
{
    DeliveryTask other = task(7, 2);
    // Rows 6 and 8 are two seconds apart, but the foreign row between them ends the run from both
    // sides.
    other.sender = QStringLiteral("10086");
    const DeliveryTask opened = task(6, 1);
    const QList<DeliveryTask> tasks {task(5, 0), opened, other, task(8, 3)};
    EXPECT_EQ(idsFor(opened, tasks), (QList<qint64> {5, 6}));
    EXPECT_EQ(idsFor(tasks[3], tasks), QList<qint64> {8});

    DeliveryTask hyphenated = task(7, 2);
    // A hyphen in the sender is ignored when grouping, whereas CourtMessageParser::parse refuses
    // 12-368.
    hyphenated.sender = QStringLiteral("+86 12-368");
    EXPECT_EQ(idsFor(opened, {task(5, 0), opened, hyphenated}), (QList<qint64> {5, 6, 7}));
}

TEST(MultipartMessageIDsTest, CaseNumbersDecideTheGroup)
{
    DeliveryTask first = task(60, 0);
    first.caseNumber = u("（2024）京01民初1号");
    DeliveryTask differentNumber = task(61, 1);
    differentNumber.caseNumber = u("（2024）京01民初2号");
    EXPECT_EQ(idsFor(first, {first, differentNumber}), QList<qint64> {60});

    DeliveryTask sameNumberOtherSpelling = task(61, 1);
    sameNumberOtherSpelling.caseNumber = u("(2024) 京01民初1号");
    // The two spellings give the same key, and row 62 joins because a task without a number fits
    // any.
    EXPECT_EQ(idsFor(first, {first, sameNumberOtherSpelling, task(62, 2)}), (QList<qint64> {60, 61, 62}));

    // Each neighbour is compatible with the next, but the two ends name different numbers.
    DeliveryTask otherEnd = task(62, 2);
    otherEnd.caseNumber = u("（2024）京01民初2号");
    const DeliveryTask middle = task(61, 1);
    // The opened row has no number of its own. Row 60 brings the first one into the group, and row
    // 62 is then left out because it contradicts it.
    EXPECT_EQ(idsFor(middle, {first, middle, otherEnd}), (QList<qint64> {60, 61}));
}

TEST(MultipartMessageIDsTest, MoreThanSixPartsStandAlone)
{
    QList<DeliveryTask> tasks;
    for (int index = 0; index < 7; ++index)
        tasks.append(task(70 + index, index));
    // Seven matching rows are not cut down to six; the opened task is returned alone. With the
    // last one removed, all six belong together.
    EXPECT_EQ(idsFor(tasks[3], tasks), QList<qint64> {73});
    tasks.removeLast();
    EXPECT_EQ(idsFor(tasks[3], tasks), (QList<qint64> {70, 71, 72, 73, 74, 75}));
}

TEST(MultipartMessageIDsTest, TaskMissingFromTheListStandsAlone)
{
    // Rows 79 and 81 fit on either side, but the search begins at the opened task's place in the
    // list, and without one the result is its own number.
    EXPECT_EQ(idsFor(task(80, 0), {task(79, -1), task(81, 1)}), QList<qint64> {80});
}

} // namespace
