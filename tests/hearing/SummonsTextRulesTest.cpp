/*
 * Fixes what the text rules read from court summonses and messages: hearing time, venue, people,
 * court, case number, cause and purpose. Each case passes in plain text or a list of lines and
 * compares the exact answer, with an empty optional where the text does not support one. The date
 * and name rules run from tables, one test per row, and the other rules from single examples. The
 * cases share only constant data, so they can run in any order.
 */
#include "hearing/SummonsTextRules.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

namespace {
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// List positions matter to the callers: the fallback rules count lines from an anchor line.
QStringList lines(std::initializer_list<const char *> utf8Lines)
{
    QStringList result;
    for (const char *line : utf8Lines)
        result.append(QString::fromUtf8(line));
    return result;
}

const QTimeZone shanghai(QByteArrayLiteral("Asia/Shanghai"));

// 5 March 2024, 14:30 in Shanghai.
QDateTime marchFifthHalfPastTwo()
{
    // Written in UTC, eight hours behind Shanghai: 14:30 becomes 06:30. QDateTime compares moments
    // and not zones, so a result expressed in Shanghai time is still equal.
    return QDateTime(QDate(2024, 3, 5), QTime(6, 30), QTimeZone::utc());
}
}

// No row carries a date: where found is true, the answer is always 5 March 2024, 14:30 in
// Shanghai.
struct HearingDateRow {
    const char *name;
    const char *text;
    bool found;
};

// An impossible day such as 30 February does not end the search, since the slash form after it is
// still read; alone it gives nothing. A time with 下午 (afternoon) before the hour is refused and
// not read as 02:30. Full-width colons are accepted, full-width digits are not.
const HearingDateRow hearingDateRows[] = {
    {.name = "fullWidthColon", .text = "应到时间：2024年3月5日 14：30", .found = true},
    {.name = "hourAndMinuteCharacters", .text = "2024年3月5日14时30分", .found = true},
    {.name = "recognisedWithBlanks", .text = "2024 年 3 月 5 日 14 : 30", .found = true},
    {.name = "isoLikeForm", .text = "开庭 2024-03-05 14:30", .found = true},
    {.name = "impossibleDayFallsBackToSecondForm", .text = "2024年2月30日 9:30\n改期至 2024/3/5 14:30", .found = true},
    {.name = "impossibleDayAlone", .text = "2024年2月30日 9:30", .found = false},
    {.name = "hourTwentyFour", .text = "2024年3月5日 24:00", .found = false},
    {.name = "afternoonMarkerBeforeHour", .text = "2024年3月5日下午2时30分", .found = false},
    {.name = "fullWidthDigitsDoNotConvert", .text = "２０２４年３月５日 １４：３０", .found = false},
    {.name = "secondFormNeedsBlankBeforeTime", .text = "2024-03-05T14:30", .found = false},
};

class HearingDateTest : public testing::TestWithParam<HearingDateRow> {};

TEST_P(HearingDateTest, ReadsOnlyRealDatesInShanghaiTime)
{
    const HearingDateRow &row = GetParam();
    const std::optional<QDateTime> date = SummonsTextRules::hearingDate(text(row.text), shanghai);
    // Stops the test on a mismatch, so the dereference below never meets an empty value.
    ASSERT_EQ(date.has_value(), row.found);
    if (row.found) {
        EXPECT_EQ(*date, marchFifthHalfPastTwo());
    }
}

// The row's name becomes part of the test's name, so it must be unique in the table and use only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Rows, HearingDateTest, testing::ValuesIn(hearingDateRows),
                         [](const testing::TestParamInfo<HearingDateRow> &info) { return info.param.name; });

// Recognised text can break inside a number. "1 4 时 3\n0 分" must give 14:30; joining only some of
// the pieces would give another valid time, such as 4:30, and go unnoticed.
TEST(SummonsTextRulesTest, BrokenDigitsAreReadWhole)
{
    for (const char *broken : {"2024年3\n月5日14时30分", "202\n4年3月5日 14:30", "2024年3月5日 1 4 时 3\n0 分",
                               "2024 - 03 - 0\n5 14:30"})
        EXPECT_EQ(SummonsTextRules::hearingDate(text(broken), shanghai), marchFifthHalfPastTwo()) << broken;
}

// Unlike the rule above, a date alone is not enough here: the text must tie it to the hearing.
struct StatedHearingRow {
    const char *name;
    const char *text;
    bool found;
};

// Every row's hearing is 5 March 2024, 14:30; every other date is another day.
const StatedHearingRow statedHearingRows[] = {
    {.name = "afterSchedulingWord", .text = "本院定于2024年3月5日14时30分在第三法庭开庭审理。", .found = true},
    {.name = "afterSummonsLabelWithBlanks", .text = "应 到 时 间\n：2024年3月5日 14:30", .found = true},
    {.name = "afterHearingTimeLabel", .text = "开庭时间：2024-03-05 14:30", .found = true},
    {.name = "hearingWordAfterIt", .text = "请于2024年3月5日14时30分到第一法庭出庭。", .found = true},
    {.name = "hearingWordJustBefore", .text = "开庭\n2024-03-05 14:30", .found = true},
    {.name = "noticeDateFirst", .text = "本院于2024年2月1日10时00分受理。定于2024年3月5日14时30分开庭。", .found = true},
    {.name = "receptionHeaderFirst",
     .text = "接收时间：2024年02月20日 05:40:00\n法院：北京市朝阳区人民法院\n张三：定于2024年3月5日14时30分开庭",
     .found = true},
    {.name = "statingPhraseBeatsAnEarlierHearingWord",
     .text = "开庭材料请于2024年3月1日9时00分前提交；应到时间：2024年3月5日 14:30",
     .found = true},
    {.name = "wrappedInsideTheDate", .text = "现送达开庭传票：定于2024年3\n月5日14时30分", .found = true},
    {.name = "dateWithoutWords", .text = "2024年2月1日 10:00", .found = false},
    {.name = "receptionOnly", .text = "接收时间：2024年02月20日 05:40:00\n开庭时间另行通知。", .found = false},
    {.name = "wordOnTheNextLine", .text = "签发日期：2024年2月1日 10:00\n开庭时间另行通知", .found = false},
    {.name = "wordInAnotherSentence", .text = "已于2024年2月1日10时00分送达。开庭时间另行通知。", .found = false},
    {.name = "dayWithoutTime", .text = "本院定于2024年3月5日开庭。", .found = false},
};

class StatedHearingTest : public testing::TestWithParam<StatedHearingRow> {};

// The wording beside a date decides, not its position. In statingPhraseBeatsAnEarlierHearingWord,
// 1 March comes first and follows 开庭, but 5 March follows 应到时间 and wins. A hearing word in the
// next line or sentence does not count for the date before it, while 开庭 on the line directly above
// a date does.
TEST_P(StatedHearingTest, OnlyATimeTheTextStatesAsTheHearing)
{
    const StatedHearingRow &row = GetParam();
    const std::optional<SummonsTextRules::DateMention> hearing = SummonsTextRules::statedHearingDate(text(row.text), shanghai);
    ASSERT_EQ(hearing.has_value(), row.found);
    if (row.found) {
        EXPECT_EQ(hearing->start, marchFifthHalfPastTwo());
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, StatedHearingTest, testing::ValuesIn(statedHearingRows),
                         [](const testing::TestParamInfo<StatedHearingRow> &info) { return info.param.name; });

TEST(SummonsTextRulesTest, MessageSentencesGiveVenueAddresseeAndCourt)
{
    const QString sentence = text("定于2024年3月5日14时30分在本院第三法庭开庭审理");
    const std::optional<SummonsTextRules::DateMention> hearing = SummonsTextRules::statedHearingDate(sentence, shanghai);
    ASSERT_TRUE(hearing);
    // The end of the date mention is where the venue search starts, so what is read is "在本院第三法庭…";
    // 本院 (this court) is dropped and the room stays.
    EXPECT_EQ(SummonsTextRules::venueInSentence(sentence, hearing->end), std::optional<QString>(text("第三法庭")));
    // Position 5 lies just after the five characters of "9时30分". The court's name is left out and
    // the line break inside 第五法庭 is removed.
    EXPECT_EQ(SummonsTextRules::venueInSentence(text("9时30分在北京市朝阳区人民法院第五\n法庭公开开庭"), 5),
              std::optional<QString>(text("第五法庭")));
    // 本院 without a room is no venue, and the next sentence names no place at all.
    EXPECT_EQ(SummonsTextRules::venueInSentence(text("9时30分在本院开庭"), 5), std::nullopt);
    EXPECT_EQ(SummonsTextRules::venueInSentence(text("9时30分，请准时到庭"), 5), std::nullopt);

    // The name stands before the colon, after a bracketed court or a case number, or between 尊敬的
    // and 您好.
    EXPECT_EQ(SummonsTextRules::addressee(lines({"【北京市朝阳区人民法院】张三：你好，本院定于…"})), std::optional<QString>(text("张三")));
    EXPECT_EQ(SummonsTextRules::addressee(lines({"（2025）京0105民初7002号王五：关于你方…"})), std::optional<QString>(text("王五")));
    EXPECT_EQ(SummonsTextRules::addressee(lines({"尊敬的北京某某有限公司您好，本院…"})),
              std::optional<QString>(text("北京某某有限公司")));
    // A colon alone proves nothing: 开庭时间 is a label and not a person.
    EXPECT_EQ(SummonsTextRules::addressee(lines({"开庭时间：2024年3月5日"})), std::nullopt);
    EXPECT_EQ(SummonsTextRules::addressee(lines({"【北京市朝阳区人民法院】本院受理的原告诉被告纠纷一案，"})), std::nullopt);

    // The sender in brackets counts only if it is a court, so the number below gives nothing.
    EXPECT_EQ(SummonsTextRules::senderCourt(lines({"【北京市朝阳区人民法院】张三："})),
              std::optional<QString>(text("北京市朝阳区人民法院")));
    EXPECT_EQ(SummonsTextRules::senderCourt(lines({"【12368】张三："})), std::nullopt);
}

TEST(SummonsTextRulesTest, PlacesAfterTheHearingLineKeepNoLabel)
{
    // Index 0 is the hearing line and the search starts below it; the label 开庭地点 is cut from the
    // value.
    EXPECT_EQ(SummonsTextRules::venueAfterLine(lines({"定于2024年3月5日 14:30", "开庭地点：第三法庭"}), 0),
              std::optional<QString>(text("第三法庭")));
    // The line with the court and case number is passed over, and the room on the next line is
    // found.
    EXPECT_EQ(SummonsTextRules::venueAfterLine(
                  lines({"2024年3月5日 14:30", "法院：北京市朝阳区人民法院 案号：（2025）京0105民初7001号", "第一法庭"}), 0),
              std::optional<QString>(text("第一法庭")));
    EXPECT_EQ(SummonsTextRules::venueAfterLine(lines({"2024年3月5日 14:30", "案号：（2025）京0105民初7001号"}), 0),
              std::nullopt);
}

TEST(SummonsTextRulesTest, ALongMessageLineGivesOnlyTheClauseNamingTheDispute)
{
    // The clause ends at the first comma, so the hearing date after it does not become part of the
    // cause.
    EXPECT_EQ(SummonsTextRules::causeFallback(lines({"（2024）京0105民初1号",
                                                     "关于你方与赵六买卖合同纠纷一案，现送达开庭传票：定于2026年3月20日9时30分开庭"})),
              std::optional<QString>(text("关于你方与赵六买卖合同纠纷一案")));
    // This line has no comma at which to cut a clause, so the rule gives nothing instead of the
    // whole line.
    EXPECT_EQ(SummonsTextRules::causeFallback(lines({"（2024）京0105民初1号",
                                                     "原告北京某某科技有限公司诉被告上海某某贸易有限公司买卖合同纠纷一案现送达开庭传票"})),
              std::nullopt);
}

// 8 × 3600 = 28800 seconds east of UTC, the same offset as Shanghai on that day, so a zone without
// a name gives the same moment.
TEST(SummonsTextRulesTest, HearingDateUsesFixedOffsetZoneToo)
{
    const std::optional<QDateTime> date = SummonsTextRules::hearingDate(text("2024年3月5日 14:30"), QTimeZone(8 * 3600));
    ASSERT_TRUE(date.has_value());
    EXPECT_EQ(*date, marchFifthHalfPastTwo());
}

struct NameRow {
    const char *name;
    const char *documentName;
    const char *expected; // nullptr: nothing
};

// Of several usable values the longest wins, eight characters of a company over two of a name, and
// the earliest wins a tie. Years, case references, 执行局 and the delivery mark are not people. In
// "传票.(张三)" everything after the dot is taken as the extension, so the name goes with it.
const NameRow nameRows[] = {
    {.name = "fullWidthParentheses", .documentName = "传票（张三）.pdf", .expected = "张三"},
    {.name = "yearOnly", .documentName = "传票(2024).pdf", .expected = nullptr},
    {.name = "caseReferenceSkipped", .documentName = "传票（2024京0105民初1号）（李四）.pdf", .expected = "李四"},
    {.name = "enforcementSkipped", .documentName = "传票（执行局）.pdf", .expected = nullptr},
    {.name = "longestWins", .documentName = "传票(王五)(北京某某有限公司).pdf", .expected = "北京某某有限公司"},
    {.name = "earliestOfEquallyLong", .documentName = "传票(王五)(赵六).pdf", .expected = "王五"},
    {.name = "blankParentheses", .documentName = "传票(  ).pdf", .expected = nullptr},
    {.name = "extensionRemovedFirst", .documentName = "传票.(张三)", .expected = nullptr},
    {.name = "renderedMessageMarkNamesNobody", .documentName = "传票（短信送达）.pdf", .expected = nullptr},
};

class ParenthesizedValueTest : public testing::TestWithParam<NameRow> {};

TEST_P(ParenthesizedValueTest, PicksThePersonFromTheDocumentName)
{
    const NameRow &row = GetParam();
    const std::optional<QString> value = SummonsTextRules::parenthesizedValue(text(row.documentName));
    // A null pointer stands for no answer at all, which differs from an empty text, so the two are
    // compared separately.
    if (row.expected) {
        EXPECT_EQ(value, std::optional<QString>(text(row.expected)));
    } else {
        EXPECT_EQ(value, std::nullopt);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ParenthesizedValueTest, testing::ValuesIn(nameRows),
                         [](const testing::TestParamInfo<NameRow> &info) { return info.param.name; });

// The word 传票 is needed together with a time or purpose label; the last two cases each have only
// one of the two.
TEST(SummonsTextRulesTest, SummonsTestIgnoresBlanksAndNeedsATimeOrPurpose)
{
    EXPECT_TRUE(SummonsTextRules::looksLikeSummons(text("开庭通知\n传 票\n应 到 时 间：2024年3月5日")));
    EXPECT_TRUE(SummonsTextRules::looksLikeSummons(text("传票\u3000传唤事由：开庭")));
    EXPECT_FALSE(SummonsTextRules::looksLikeSummons(text("请携带本传票到庭")));
    EXPECT_FALSE(SummonsTextRules::looksLikeSummons(text("应到时间：2024年3月5日 传唤事由：开庭")));
}

TEST(SummonsTextRulesTest, NormalisedLinesSplitAtEveryBreakAndCollapseBlanks)
{
    // CR LF, U+2028, U+0085 and the vertical tab all end a line, and lines left blank are dropped.
    // Inside a line, the tab, no-break space and blank after 案由： shrink to one blank.
    EXPECT_EQ(SummonsTextRules::normalizedLines(text("  案由：\t\u00a0 民间借贷 \r\n\r\n\u2028 书记员\u0085第二行\u000b\u3000 ")),
              lines({"案由： 民间借贷", "书记员", "第二行"}));
}

TEST(SummonsTextRulesTest, RecognisedPunctuationBesideChineseBecomesFullWidth)
{
    // The colon follows 号 and the brackets stand beside Chinese text, so all become full-width and
    // the blanks around them go.
    EXPECT_EQ(SummonsTextRules::normalizedRecognizedText(text("案号: (2024) 京0105民初12345号")),
              text("案号：（2024）京0105民初12345号"));
    // Only the first colon touches a Chinese character; the one in "14: 30" stands between digits
    // and stays, as does the blank before the year.
    EXPECT_EQ(SummonsTextRules::normalizedRecognizedText(text("应到时间: 2024年3月5日 14: 30")),
              text("应到时间： 2024年3月5日 14: 30"));
    EXPECT_EQ(SummonsTextRules::normalizedRecognizedText(text("传 票\n承办人 ; 李明")), text("传票\n承办人；李明"));
    // Without Chinese neighbours the punctuation is left as it is.
    EXPECT_EQ(SummonsTextRules::normalizedRecognizedText(text("Tel: 010 (8)")), text("Tel: 010 (8)"));
}

TEST(SummonsTextRulesTest, LabeledValueSkipsValuesThatStartWithAnotherLabel)
{
    // The first 案由 is followed by another label, 被传唤人, so its text is no cause and the second line
    // supplies it. 张三 is found although no colon follows his label.
    const QStringList summonsLines = lines({"案由：被传唤人张三", "案由 : 民间借贷纠纷", "被传唤人张三"});
    EXPECT_EQ(SummonsTextRules::labeledValue(text("案由"), summonsLines), std::optional<QString>(text("民间借贷纠纷")));
    EXPECT_EQ(SummonsTextRules::labeledValue(text("被传唤人"), summonsLines), std::optional<QString>(text("张三")));
    EXPECT_EQ(SummonsTextRules::labeledValue(text("联系电话"), summonsLines), std::nullopt);
    // A label is matched literally, not as a pattern.
    EXPECT_EQ(SummonsTextRules::labeledValue(text("案.(由"), lines({"案.(由：x"})), std::optional<QString>(text("x")));
}

TEST(SummonsTextRulesTest, CaseNumberIsRebuiltWithoutBlanks)
{
    // Blanks go and half-width brackets become full-width, so differently typed copies of a number
    // compare equal.
    EXPECT_EQ(SummonsTextRules::caseNumber(text("案号 (2024) 京0105 民初 12345 号")),
              std::optional<QString>(text("（2024）京0105民初12345号")));
    // The court code after 京 has no digits here, so this is not accepted as a case number.
    EXPECT_EQ(SummonsTextRules::caseNumber(text("（2024）京民初12345号")), std::nullopt);
    EXPECT_EQ(SummonsTextRules::caseNumber(text("无案号")), std::nullopt);
}

TEST(SummonsTextRulesTest, ShortestCourtNameWins)
{
    // The shortest match sheds leading words such as 请持本传票准时到. It also means that a
    // seven-character court beats a ten-character one, wherever they stand.
    EXPECT_EQ(SummonsTextRules::courtName(lines({"请持本传票准时到北京市朝阳区人民法院", "北京市朝阳区人民法院",
                                                 "北京互联网法院"})),
              std::optional<QString>(text("北京互联网法院")));
    EXPECT_EQ(SummonsTextRules::courtName(lines({"请持本传票准时到北京市朝阳区人民法院", "北京市朝阳区人民法院"})),
              std::optional<QString>(text("北京市朝阳区人民法院")));
    EXPECT_EQ(SummonsTextRules::courtName(lines({"法院"})), std::nullopt);
}

TEST(SummonsTextRulesTest, FallbacksLookAtTheLinesAfterTheirAnchor)
{
    // A phone line is passed over, but 注意事项 in the next case ends the search even though a room
    // follows.
    EXPECT_EQ(SummonsTextRules::venueFallback(lines({"2024年3月5日 14:30", "联系电话：010-1", "第一法庭"}), shanghai),
              std::optional<QString>(text("第一法庭")));
    EXPECT_EQ(SummonsTextRules::venueFallback(lines({"2024年3月5日 14:30", "注意事项：准时", "第一法庭"}), shanghai),
              std::nullopt);
    // There is no date line to start from, so even a plain room name is not taken.
    EXPECT_EQ(SummonsTextRules::venueFallback(lines({"第一法庭"}), shanghai), std::nullopt);

    // The cause is the third line after the case number, behind the two parties; in the next case
    // it is the fourth and is no longer reached.
    EXPECT_EQ(SummonsTextRules::causeFallback(lines({"（2024）京0105民初1号", "原告张三", "被告李四", "民间借贷纠纷一案"})),
              std::optional<QString>(text("民间借贷纠纷一案")));
    EXPECT_EQ(SummonsTextRules::causeFallback(lines({"（2024）京0105民初1号", "a", "b", "c", "民间借贷纠纷"})),
              std::nullopt);

    EXPECT_EQ(SummonsTextRules::hearingPurposeFallback(lines({"开庭时间", "调解"})), std::optional<QString>(text("调解")));
    // Returns the first group, trimmed; the group stops at the full-width semicolon, so 电话 is left
    // out.
    EXPECT_EQ(SummonsTextRules::firstCapture(QStringLiteral("书记员\\s*[:：]\\s*([^；;\\n]+)"), text("书记员 ： 王芳；电话")),
              std::optional<QString>(text("王芳")));
    // A pattern that does not compile gives no value, the same answer as no match.
    EXPECT_EQ(SummonsTextRules::firstCapture(QStringLiteral("(unclosed"), text("unclosed")), std::nullopt);
}
