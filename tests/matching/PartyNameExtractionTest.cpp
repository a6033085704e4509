/*
 * Runs tables of Chinese text through the functions that find party names in raw lists, case
 * folder names and court notices. Each row becomes one named test that converts its UTF-8 literals
 * to QString, calls one function and compares the whole list, so order and duplicates count as
 * well as content. Separate tests cover the length limit and the helpers for captures, parentheses
 * and uniqueness. The rows share no state and can run in any order.
 */
#include "matching/PartyNameExtraction.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

// Failure messages name the table row instead of dumping its bytes.
template <typename Row>
    requires requires(const Row &row) { row.name; }
// Must stay in the namespace of the row types, because the test framework finds it by
// argument-dependent lookup. The constraint keeps it away from types without a name member.
void PrintTo(const Row &row, std::ostream *stream)
{
    *stream << row.name;
}

// Keeps order, duplicates and empty strings as given, so the comparisons stay exact.
QStringList utf8List(const std::vector<const char *> &items)
{
    QStringList list;
    for (const char *item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

struct NamesRow {
    // Used as the test name suffix, so it must be unique within its table and made of ASCII
    // letters, digits or underscores.
    const char *name;
    std::vector<const char *> input;
    // An empty list means that every candidate must be dropped.
    std::vector<const char *> expected;
};

// A parenthetical becomes a name of its own right after the main name, unless it is a stop word
// such as 死亡. A long one stays attached: with a ！ inside the whole name is dropped, without it the
// name survives intact. Only a leading joiner is removed, so 与张三和李四 gives the single name 张三和李四,
// as 和 does not split. Duplicates are removed across all inputs in order of first appearance.
const NamesRow normalizedRows[] = {
    {"separatorsAndTrailingEtc", {"张三、李四等"}, {"张三", "李四"}},
    {"trailingEtcPersons", {"张三，李四等人"}, {"张三", "李四"}},
    {"onlyLeadingJoinerRemoved", {"与张三和李四"}, {"张三和李四"}},
    {"parentheticalNameFollowsMain", {"北京某某有限公司（原北京某某厂）"}, {"北京某某有限公司", "原北京某某厂"}},
    {"asciiParenthesesAsWell", {"北京某某有限公司(原北京某某厂)"}, {"北京某某有限公司", "原北京某某厂"}},
    {"stopWordDropped", {"张三（死亡）"}, {"张三"}},
    {"longParentheticalKeptAndRejected", {"张三（这是一段超过二十个字符的很长很长很长的备注说明文字！）"}, {}},
    {"longParentheticalWithinCharacterSet", {"甲公司（乙乙乙乙乙乙乙乙乙乙乙乙乙乙乙乙乙乙乙乙乙）"},
     {"甲公司（乙乙乙乙乙乙乙乙乙乙乙乙乙乙乙乙乙乙乙乙乙）"}},
    {"oneCharacterDropped", {"张"}, {}},
    {"blanksInsideRemoved", {"John Smith"}, {"JohnSmith"}},
    {"courtAndLawyerDropped", {"北京市朝阳区人民法院；王律师；赵法官；某某案件；钱五"}, {"钱五"}},
    {"duplicatesAcrossInputs", {"张三;李四", "李四,张三\n王五"}, {"张三", "李四", "王五"}},
    {"punctuationRejected", {"张三！"}, {}},
    {"middleDotKept", {"阿依古丽·买买提"}, {"阿依古丽·买买提"}},
    {"fullWidthBlankRemoved", {"张\u3000三"}, {"张三"}},
};

class NormalizedPartyNamesTest : public testing::TestWithParam<NamesRow> {};

TEST_P(NormalizedPartyNamesTest, Normalises)
{
    const NamesRow &row = GetParam();
    EXPECT_EQ(PartyNameExtraction::normalizedPartyNames(utf8List(row.input)), utf8List(row.expected));
}

INSTANTIATE_TEST_SUITE_P(Rows, NormalizedPartyNamesTest, testing::ValuesIn(normalizedRows),
                         [](const testing::TestParamInfo<NamesRow> &info) { return info.param.name; });

TEST(NormalizedPartyNamesLimitsTest, SixtyCharactersIsTheLongestName)
{
    // U+7532 is 甲, an ordinary character, so length alone decides here.
    const QString sixty(60, QChar(0x7532));
    EXPECT_EQ(PartyNameExtraction::normalizedPartyNames({sixty}), QStringList {sixty});
    // A name of 61 characters is dropped whole, not cut to 60.
    EXPECT_TRUE(PartyNameExtraction::normalizedPartyNames({sixty + QChar(0x7532)}).isEmpty());
}

struct FolderRow {
    const char *name;
    const char *folderName;
    bool isCategory;
};

// A year needs four digits, in ASCII or full width, and may have blanks and 年, 度 or 年度 after it.
// Category words count anywhere in the name, so 张三合同 is a category although it contains a person.
const FolderRow folderCategoryRows[] = {
    {"year", "2024", true},
    {"yearWithNian", "2024年", true},
    {"yearWithNianDu", "2024年度", true},
    {"yearWithDu", "2024度", true},
    {"yearWithBlank", " 2024 年", true},
    {"fullWidthYear", "２０２４年", true},
    {"threeDigitYear", "202年", false},
    {"categoryInside", "张三合同", true},
    {"customerFiles", "客户资料", true},
    {"personalName", "张三", false},
    {"company", "北京某某科技有限公司", false},
};

class CategoryFolderTest : public testing::TestWithParam<FolderRow> {};

TEST_P(CategoryFolderTest, Decides)
{
    const FolderRow &row = GetParam();
    EXPECT_EQ(PartyNameExtraction::isCategoryOrYearFolderName(QString::fromUtf8(row.folderName)), row.isCategory);
}

INSTANTIATE_TEST_SUITE_P(Rows, CategoryFolderTest, testing::ValuesIn(folderCategoryRows),
                         [](const testing::TestParamInfo<FolderRow> &info) { return info.param.name; });

// Shared by the folder and the notice tables; each table has its own fixture class, so its rows
// reach only the function meant for them.
struct TextRow {
    const char *name;
    const char *text;
    std::vector<const char *> expected;
};

// In a name with 诉 only the parties after it are returned, without the dispute wording:
// 张三诉李四买卖合同纠纷 gives 李四. Names found this way keep words like 保全, while a plain company folder with
// 合同 is dropped. A leading case number is removed before the name is read. Names that are not
// companies face tighter rules, so seven characters or a digit rule them out.
const TextRow caseFolderRows[] = {
    {"lawsuitWording", "张三诉李四买卖合同纠纷", {"李四"}},
    {"lawsuitSeveralDefendants", "张三诉李四、王五合同纠纷", {"李四", "王五"}},
    {"lawsuitSkipsCategoryFilter", "张三诉某某保全服务有限公司合同纠纷", {"某某保全服务有限公司"}},
    {"caseNumberThenName", "（2024）京0105民初12号 张三", {"张三"}},
    {"asciiCaseNumberThenName", "(2024) 京 0105 民初 12 号张三", {"张三"}},
    {"looseCaseNumberThenName", "（2023）最高法民申1号王五", {"王五"}},
    {"bracketedRoleLabel", "【原告：张三】", {"张三"}},
    {"squareBracketsAndAsciiColon", "[被执行人:李四]", {"李四"}},
    {"companyOfSixty", "北京某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某有限公司",
     {"北京某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某某有限公司"}},
    {"sevenCharacterPersonDropped", "欧阳某某某某某", {}},
    {"digitsInPersonDropped", "张三2", {}},
    {"companyWithCategoryWordDropped", "某某合同有限公司", {}},
    {"yearFolder", "2024年", {}},
    {"severalPartiesInName", "张三、李四", {"张三", "李四"}},
    {"empty", "", {}},
};

class CaseFolderPartyNamesTest : public testing::TestWithParam<TextRow> {};

TEST_P(CaseFolderPartyNamesTest, Extracts)
{
    const TextRow &row = GetParam();
    EXPECT_EQ(PartyNameExtraction::partyNamesFromCaseFolderName(QString::fromUtf8(row.text)), utf8List(row.expected));
}

INSTANTIATE_TEST_SUITE_P(Rows, CaseFolderPartyNamesTest, testing::ValuesIn(caseFolderRows),
                         [](const testing::TestParamInfo<TextRow> &info) { return info.param.name; });

// Results follow the order of the wording patterns, not of the text: in the row with three
// patterns 赵六 comes first in the sentence but last in the result. A name ends before 名下, and the 为
// after 被执行人 is not part of it. Courts are dropped even when the wording names them as a party.
const TextRow noticeRows[] = {
    {"ownEnforcementApplication", "你申请执行与张三借款合同纠纷一案，本院已立案。", {"张三"}},
    {"ownPreservation", "你申请保全李四财产保全一案已办结。", {"李四"}},
    {"subjectOfEnforcement", "被执行人为张三，名下无财产。", {"张三"}},
    {"subjectEndsAtNamedProperty", "经查被执行人王五名下有车辆一辆。", {"王五"}},
    {"severalSubjects", "被执行人张三、李四已履行完毕。", {"张三", "李四"}},
    {"preservedPerson", "被保全人北京某某有限公司未提供担保。", {"北京某某有限公司"}},
    {"allPatternsInOrder", "被保全人赵六；你申请执行与钱七民间借贷纠纷一案，被执行人孙八已履行。",
     {"钱七", "孙八", "赵六"}},
    {"sameNameOnce", "被执行人张三未履行，被执行人张三名下无财产。", {"张三"}},
    {"courtNeverAParty", "被执行人为北京市朝阳区人民法院。", {}},
    {"noWording", "【北京市朝阳区人民法院】请查收文书。", {}},
};

class NoticePartyNamesTest : public testing::TestWithParam<TextRow> {};

TEST_P(NoticePartyNamesTest, Extracts)
{
    const TextRow &row = GetParam();
    EXPECT_EQ(PartyNameExtraction::partyNamesFromNoticeText(QString::fromUtf8(row.text)), utf8List(row.expected));
}

INSTANTIATE_TEST_SUITE_P(Rows, NoticePartyNamesTest, testing::ValuesIn(noticeRows),
                         [](const testing::TestParamInfo<TextRow> &info) { return info.param.name; });

TEST(PartyNameCapturesTest, GroupOneOfEveryMatchUnchanged)
{
    // Group one is optional. In <y> it takes no part in the match, so three matches give only two
    // captures, and group two is never returned.
    const QRegularExpression pattern(QStringLiteral("<(a)?([^>]*)>"));
    EXPECT_EQ(PartyNameExtraction::regexCaptures(pattern, QStringLiteral("<a x> <y> <a z >")),
              (QStringList {QStringLiteral("a"), QStringLiteral("a")}));
    // The pattern "(" is invalid. It gives an empty list instead of an error, although the text
    // does contain that character.
    EXPECT_TRUE(PartyNameExtraction::regexCaptures(QRegularExpression(QStringLiteral("(")), QStringLiteral("(x")).isEmpty());
}

TEST(PartyNameCapturesTest, ParentheticalNamesDropOnlyStopWords)
{
    // 已故 and 保证 are stop words and disappear. The repeated 原王小五 stays twice, so a caller that
    // needs unique names must remove duplicates itself.
    EXPECT_EQ(PartyNameExtraction::parentheticalPartyNames(QString::fromUtf8("张三（已故）李四(保证)王五（原王小五）（原王小五）")),
              utf8List({"原王小五", "原王小五"}));
}

TEST(UniquePartyNamesTest, ComparisonFormOnceEach)
{
    // Blanks are removed and ASCII parentheses become full-width before comparing, and that form
    // is returned, not the first spelling. Entries that end up empty are dropped.
    EXPECT_EQ(PartyNameExtraction::uniquePartyNames(utf8List({" 张 三 ", "张三", "", "  ", "某(北京)公司", "某（北京）公司"})),
              utf8List({"张三", "某（北京）公司"}));
}

} // namespace
