/*
 * Runs the case number search over a table of sample texts and compares the returned list, order
 * included, with the row's expected numbers. Input and expectation are held as UTF-8 C strings and
 * become QString only inside the test body. The rows fix what is found as well as what is refused,
 * and they expect one spelling: full-width parentheses and no whitespace, while digits keep the
 * width they were written in. A separate test checks the normalisation of a single number without
 * any search.
 */
#include "model/CaseNumberExtraction.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

// Failure messages name the table row instead of dumping its bytes.
template <typename Row>
    requires requires(const Row &row) { row.name; }
// GoogleTest finds this by argument-dependent lookup, so it must share a namespace with the row
// types.
void PrintTo(const Row &row, std::ostream *stream)
{
    *stream << row.name;
}

struct CaseNumberRow {
    const char *name;
    const char *text;
    std::vector<const char *> expected;
};

QStringList utf8List(const std::vector<const char *> &items)
{
    QStringList list;
    for (const char *item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

// A number met in two spellings is expected once. Position in the text does not always decide the
// order: in structuredBeforeLooseOnly the 2023 number is written first but returned second. Two
// short numbers written back to back give three entries, the third being the whole run.
const CaseNumberRow caseNumberRows[] = {
    {"fullWidthAsWritten", "（2024）京0105民初12345号", {"（2024）京0105民初12345号"}},
    {"asciiParenthesesAndBlanks", "(2024) 京 0105 民初 12345 号", {"（2024）京0105民初12345号"}},
    {"ideographicSpacesAndTabs", "（2024）\u3000京\t0105 民初\u300012345 号", {"（2024）京0105民初12345号"}},
    {"asciiParenthesesFoundByBothPassesOnce", "(2024)京0105民初12345号", {"（2024）京0105民初12345号"}},
    {"supremeCourtOnlyLoose", "（2023）最高法民申1号", {"（2023）最高法民申1号"}},
    {"sameNumberTwoSpellings", "（2024）京0105民初12号 与 (2024) 京0105 民初12号", {"（2024）京0105民初12号"}},
    {"structuredBeforeLooseOnly", "先（2023）最高法民申1号，后（2024）京0105民初12号",
     {"（2024）京0105民初12号", "（2023）最高法民申1号"}},
    {"twoStructuredInTextOrder", "（2024）沪01民终7号；（2022）京0105执3号", {"（2024）沪01民终7号", "（2022）京0105执3号"}},
    {"slashAfterYear", "(2024)/京0105民初1号", {}},
    {"slashInsideMiddle", "（2024）京0105/民初12号", {}},
    {"threeDigitYear", "（202）京0105民初1号", {}},
    {"fiveDigitYear", "（20245）京0105民初1号", {}},
    {"elevenDigitSerialOnlyLoose", "（2024）京0105民初12345678901号", {"（2024）京0105民初12345678901号"}},
    {"sevenCharacterTypeOnlyLoose", "（2024）京01民民民民民民民1号", {"（2024）京01民民民民民民民1号"}},
    {"backToBackShortNumbersAddTheRun", "（2024）京01民初1号（2024）京01民初2号",
     {"（2024）京01民初1号", "（2024）京01民初2号", "（2024）京01民初1号（2024）京01民初2号"}},
    {"backToBackLongCodesAddNothing", "（2024）京010501民初1号（2024）京010501民初2号",
     {"（2024）京010501民初1号", "（2024）京010501民初2号"}},
    {"fullWidthDigitsKept", "（２０２４）京０１０５民初１２号", {"（２０２４）京０１０５民初１２号"}},
    {"stopsAtFullWidthComma", "（2024）京0105民初，12号", {}},
    {"bracketsAroundDoNotJoin", "【（2024）京0105民初12号】", {"（2024）京0105民初12号"}},
    {"empty", "", {}},
    {"noNumber", "北京市朝阳区人民法院", {}},
};

class CaseNumberExtractionTest : public testing::TestWithParam<CaseNumberRow> {};

TEST_P(CaseNumberExtractionTest, FindsCanonicalNumbers)
{
    const CaseNumberRow &row = GetParam();
    EXPECT_EQ(CaseNumberExtraction::caseNumbers(QString::fromUtf8(row.text)), utf8List(row.expected));
}

INSTANTIATE_TEST_SUITE_P(Rows, CaseNumberExtractionTest, testing::ValuesIn(caseNumberRows),
                         [](const testing::TestParamInfo<CaseNumberRow> &info) { return info.param.name; });

TEST(CaseNumberNormalisationTest, FullWidthParenthesesAndNoWhitespace)
{
    EXPECT_EQ(CaseNumberExtraction::normalizedCaseNumber(QString::fromUtf8(" (2024) 京0105\u3000民初 1号\n")),
              QString::fromUtf8("（2024）京0105民初1号"));
    // A null QString equals an empty one in Qt, so this accepts either as the result.
    EXPECT_EQ(CaseNumberExtraction::normalizedCaseNumber(QString()), QString());
}

} // namespace
