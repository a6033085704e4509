/*
 * Pins down how TextRules handles text that mixes Chinese, full-width forms and Latin. Single
 * calls are checked by plain tests, while the search and blank rules run over tables in which a
 * row becomes a test case named after its first field. The tables hold plain char pointers, so
 * their text is turned into QString with fromUtf8 inside the test body.
 */
#include "platform/core/TextRules.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

TEST(TextRulesTest, TrimsUnicodeWhitespace)
{
    // U+3000 is the ideographic space and U+00A0 the no-break space; both must go from the ends
    // just as tab and newline do.
    EXPECT_EQ(TextRules::trimmed(QString::fromUtf8("\u3000 \t案件\n\u00a0")), QString::fromUtf8("案件"));
    EXPECT_TRUE(TextRules::isBlank(QString::fromUtf8("\u3000\r\n")));
    EXPECT_EQ(TextRules::collapsedWhitespace(QString::fromUtf8("  a \n\u3000 b  ")), QStringLiteral("a b"));
    EXPECT_EQ(TextRules::withoutWhitespace(QString::fromUtf8("（2024） 京0105\u3000民初1号")),
              QString::fromUtf8("（2024）京0105民初1号"));
}

TEST(TextRulesTest, UnicodePatternsMatchFullWidthDigitsAndIdeographicSpace)
{
    const QRegularExpression digits = TextRules::unicodeRegex(QStringLiteral("^\\d+\\s\\d$"));
    // Four full-width digits, U+3000 and an ASCII 1: this matches only when \d and \s follow
    // Unicode properties rather than ASCII.
    EXPECT_TRUE(digits.match(QString::fromUtf8("２０２４\u30001")).hasMatch());
    const QRegularExpression han = TextRules::unicodeRegex(QStringLiteral("^\\p{Han}+$"));
    EXPECT_TRUE(han.match(QString::fromUtf8("人民法院")).hasMatch());
    // The comma 、 and the brackets 【】 are not of the Han script, so one of them is enough to fail
    // the anchored pattern.
    EXPECT_FALSE(han.match(QString::fromUtf8("法院、")).hasMatch());
    EXPECT_FALSE(han.match(QString::fromUtf8("【法院】")).hasMatch());
}

TEST(TextRulesTest, ComparesCanonicallyAndCountsGraphemes)
{
    EXPECT_TRUE(TextRules::equalCanonically(QString::fromUtf8("e\u0301"), QString::fromUtf8("\u00e9")));
    // The string has seven UTF-16 units but three graphemes: e with its combining accent, the
    // thumb with its skin tone, and 中.
    EXPECT_EQ(TextRules::graphemeCount(QString::fromUtf8("e\u0301👍🏽中")), 3);
}

struct SearchRow {
    const char *name;
    const char *text;
    const char *query;
    bool contains;
};

const SearchRow searchRows[] = {
    {"asciiBracketsFindFullWidth", "（2024）京0105民初107号", "(2024)京0105民初107号", true},
    {"fullWidthDigitsFindAscii", "(2024)京0105民初107号", "（２０２４）京０１０５", true},
    {"fullWidthLettersIgnoreCase", "Judgment.pdf", "ｊｕｄｇｍｅｎｔ", true},
    {"ideographicSpaceIsASpace", "Acme Trading", "Acme　Trading", true},
    {"otherDigitsStayApart", "（2024）京0105民初107号", "(2024)京0105民初108号", false},
    {"cjkBracketsAreNotWidthForms", "〔2024〕京0105民初107号", "(2024)", false},
};

class SearchContainsTest : public testing::TestWithParam<SearchRow> {};

TEST_P(SearchContainsTest, ComparesWidthFoldedIgnoringCase)
{
    const SearchRow &row = GetParam();
    // Only the query is folded here. The text goes in raw, so asciiBracketsFindFullWidth passes
    // only if searchContains folds the text itself.
    const QString query = TextRules::widthFolded(QString::fromUtf8(row.query));
    EXPECT_EQ(TextRules::searchContains(QString::fromUtf8(row.text), query), row.contains);
}

INSTANTIATE_TEST_SUITE_P(Rows, SearchContainsTest, testing::ValuesIn(searchRows),
                         [](const testing::TestParamInfo<SearchRow> &info) { return info.param.name; });

struct BlankRow {
    const char *name;
    const char *input;
    const char *expected;
};

// A blank goes only when both neighbours count as CJK, full-width punctuation included: in "（ 2024
// ） 京 0105" the blank between ） and 京 goes, while those next to digits stay.
const BlankRow blankRows[] = {
    {.name = "betweenChinese", .input = "传 票  案 号", .expected = "传票案号"},
    {.name = "keepsLatinSpacing", .input = "case 12 号", .expected = "case 12 号"},
    {.name = "fullWidthPunctuation", .input = "（ 2024 ） 京 0105", .expected = "（ 2024 ）京 0105"},
    {.name = "ideographicSpace", .input = "民\u3000初", .expected = "民初"},
};

class BlanksBetweenCjkTest : public testing::TestWithParam<BlankRow> {};

TEST_P(BlanksBetweenCjkTest, RemovesOnlyBlanksBetweenTwoCjkCharacters)
{
    EXPECT_EQ(TextRules::removingBlanksBetweenCjk(QString::fromUtf8(GetParam().input)),
              QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Rows, BlanksBetweenCjkTest, testing::ValuesIn(blankRows),
                         [](const testing::TestParamInfo<BlankRow> &info) { return info.param.name; });
