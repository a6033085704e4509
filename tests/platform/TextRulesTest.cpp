#include "platform/core/TextRules.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

TEST(TextRulesTest, TrimsUnicodeWhitespace)
{
    EXPECT_EQ(TextRules::trimmed(QString::fromUtf8("\u3000 \t案件\n\u00a0")), QString::fromUtf8("案件"));
    EXPECT_TRUE(TextRules::isBlank(QString::fromUtf8("\u3000\r\n")));
    EXPECT_EQ(TextRules::collapsedWhitespace(QString::fromUtf8("  a \n\u3000 b  ")), QStringLiteral("a b"));
    EXPECT_EQ(TextRules::withoutWhitespace(QString::fromUtf8("（2024） 京0105\u3000民初1号")),
              QString::fromUtf8("（2024）京0105民初1号"));
}

TEST(TextRulesTest, UnicodePatternsMatchFullWidthDigitsAndIdeographicSpace)
{
    const QRegularExpression digits = TextRules::unicodeRegex(QStringLiteral("^\\d+\\s\\d$"));
    EXPECT_TRUE(digits.match(QString::fromUtf8("２０２４\u30001")).hasMatch());
    const QRegularExpression han = TextRules::unicodeRegex(QStringLiteral("^\\p{Han}+$"));
    EXPECT_TRUE(han.match(QString::fromUtf8("人民法院")).hasMatch());
    EXPECT_FALSE(han.match(QString::fromUtf8("法院、")).hasMatch());
    EXPECT_FALSE(han.match(QString::fromUtf8("【法院】")).hasMatch());
}

TEST(TextRulesTest, ComparesCanonicallyAndCountsGraphemes)
{
    EXPECT_TRUE(TextRules::equalCanonically(QString::fromUtf8("e\u0301"), QString::fromUtf8("\u00e9")));
    EXPECT_EQ(TextRules::graphemeCount(QString::fromUtf8("e\u0301👍🏽中")), 3);
}

struct BlankRow {
    const char *name;
    const char *input;
    const char *expected;
};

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
