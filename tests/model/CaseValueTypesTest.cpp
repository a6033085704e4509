/*
 * Checks how case numbers, directory bindings and candidate evidence are normalised, merged,
 * filtered and stored as JSON. The table feeds lists of texts to the extractor and expects one
 * list without duplicates; the binding test relies on the same spelling rules, because equal
 * numbers and names must meet in one normal form before a merge can drop the repeats. The evidence
 * test involves no parsing and looks only at which entries pass the source filter. Lists are
 * compared together with their order.
 */
#include "model/CaseCandidate.h"
#include "model/CaseDirectoryBinding.h"
#include "model/CaseNumberExtraction.h"
#include "model/DecodingError.h"

#include "common/TestSupport.h"
#include "JsonTestSupport.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

// The explicit UTC zone keeps the expected times independent of the machine's local zone.
QDateTime utc(qint64 secondsSinceEpoch)
{
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, QTimeZone::utc());
}

struct NumbersRow {
    const char *name;
    QStringList texts;
    QStringList expected;
};

// A row may pass several texts in one call, and repeats are dropped across texts as well as within
// one. In sameNumberInTwoInputsAndTwoSpellings, number 1 stands in the first and third text with
// different parentheses and comes out once, ahead of number 2. A text without a number adds
// nothing.
const NumbersRow numbersRows[] = {
    {"plain", {utf8("（2024）京0105民初12345号")}, {utf8("（2024）京0105民初12345号")}},
    {"asciiParenthesesAndBlanks", {utf8("(2024) 京 0105 民初 12345 号")}, {utf8("（2024）京0105民初12345号")}},
    {"foundByBothPassesOnce", {utf8("(2024)京0105民初12345号")}, {utf8("（2024）京0105民初12345号")}},
    {"loosePassOnly", {utf8("（2023）最高法民申1号")}, {utf8("（2023）最高法民申1号")}},
    {"slashStopsBothPatterns", {utf8("(2024)/京0105民初1号")}, {}},
    {"threeDigitYear", {utf8("（202）京0105民初1号")}, {}},
    {"noNumber", {utf8("张三诉李四"), utf8("")}, {}},
    {"structuredFirstThenLoose", {utf8("（2023）最高法民申1号 与 （2024）京0105民初7号")},
     {utf8("（2024）京0105民初7号"), utf8("（2023）最高法民申1号")}},
    {"sameNumberInTwoInputsAndTwoSpellings",
     {utf8("（2024）京0105民初1号"), utf8("甲"), utf8("(2024)京0105民初1号 （2024）京0105民初2号")},
     {utf8("（2024）京0105民初1号"), utf8("（2024）京0105民初2号")}},
    {"fullWidthDigitsKept", {utf8("（２０２４）京０１０５民初１号")}, {utf8("（２０２４）京０１０５民初１号")}},
};

class NormalizedCaseNumbersTest : public testing::TestWithParam<NumbersRow> {};

TEST_P(NormalizedCaseNumbersTest, KeepsEachNumberOnceInNormalForm)
{
    EXPECT_EQ(CaseNumberExtraction::normalizedCaseNumbers(GetParam().texts), GetParam().expected);
}

// The row names become part of the test names, so they must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, NormalizedCaseNumbersTest, testing::ValuesIn(numbersRows),
                         [](const testing::TestParamInfo<NumbersRow> &info) { return info.param.name; });

} // namespace

TEST(CaseDirectoryBindingTest, MergeTakesNewerPathAndNameAndKeepsNumbersAndNamesOnce)
{
    const CaseDirectoryBinding stored{.directoryPath = QStringLiteral("/cases/a"),
                                      .folderName = QStringLiteral("old"),
                                      .caseNumbers = {utf8("(2024)京0105民初1号")},
                                      .partyNames = {utf8("张 三"), utf8("某(北京)公司")},
                                      .confirmedAt = utc(2000)};
    // The path must be cleaned to equal the stored one: "/cases/./x/../a/" loses the dot, the
    // "x/.." pair and the trailing slash. This side holds the earlier time, so the test can tell
    // that path and name come from the argument of merged() while the time is chosen separately.
    const CaseDirectoryBinding newer{.directoryPath = QStringLiteral("/cases/./x/../a/"),
                                     .folderName = QStringLiteral("new"),
                                     .caseNumbers = {utf8("（2024）京0105民初1号"), utf8("（2024）京0105民初2号")},
                                     .partyNames = {utf8(" 张三 "), utf8("   "), utf8("李四")},
                                     .confirmedAt = utc(1000)};
    const CaseDirectoryBinding merged = stored.merged(newer);
    EXPECT_EQ(merged.directoryPath, QStringLiteral("/cases/a"));
    EXPECT_EQ(merged.folderName, QStringLiteral("new"));
    EXPECT_EQ(merged.caseNumbers, (QStringList{utf8("（2024）京0105民初1号"), utf8("（2024）京0105民初2号")}));
    // Names are matched after inner and outer blanks are removed and parentheses widened. The
    // blank name is dropped, and stored names come before new ones.
    EXPECT_EQ(merged.partyNames, (QStringList{utf8("张三"), utf8("某（北京）公司"), utf8("李四")}));
    EXPECT_EQ(merged.confirmedAt, utc(2000));
    // With the sides swapped the result is the same, so the later time wins whichever side holds
    // it.
    EXPECT_EQ(newer.merged(stored).confirmedAt, utc(2000));
}

TEST(CaseDirectoryBindingTest, JsonHasExactlyTheFiveKeysAndRoundTrips)
{
    const CaseDirectoryBinding binding{.directoryPath = QStringLiteral("/cases/a"),
                                       .folderName = QStringLiteral("a"),
                                       .caseNumbers = {utf8("（2024）京0105民初1号")},
                                       .partyNames = {},
                                       .confirmedAt = utc(1714979289)};
    // Comparing the whole compact text fixes the key order, the whole-second UTC form of the date,
    // and that an empty list is written as [] and not left out.
    const QByteArray bytes = JsonWriter::object(binding, &CaseDirectoryBinding::writeJson, JsonWriter::Layout::compact);
    EXPECT_EQ(bytes, utf8("{\"caseNumbers\":[\"（2024）京0105民初1号\"],\"confirmedAt\":\"2024-05-06T07:08:09Z\","
                          "\"directoryPath\":\"/cases/a\",\"folderName\":\"a\",\"partyNames\":[]}")
                         .toUtf8());
    EXPECT_EQ(CaseDirectoryBinding::fromJson(JsonTree::parse(bytes).root()), binding);

    QJsonObject withoutNames = storedObject(binding);
    // An empty list of names is valid, but a record without the key must be refused.
    withoutNames.remove(QStringLiteral("partyNames"));
    EXPECT_THROW(decodedRecord<CaseDirectoryBinding>(withoutNames), DecodingError);
}

TEST(CaseCandidateTest, DocumentEvidenceKeepsOnlyDocumentSourcesInOrder)
{
    // The entries share one case number, so only source and source name tell them apart.
    const auto entry = [](CaseNumberEvidenceSource source, const char *name) {
        return CaseNumberEvidence{.caseNumber = utf8("（2024）京0105民初1号"), .source = source, .sourceName = utf8(name)};
    };
    const CaseCandidate fromFolderOnly{.caseNumberEvidence = {entry(CaseNumberEvidenceSource::folderName, "a"),
                                                              entry(CaseNumberEvidenceSource::userConfirmed, "b")}};
    EXPECT_TRUE(fromFolderOnly.documentCaseNumberEvidence().isEmpty());

    const CaseCandidate mixed{.caseNumberEvidence = {entry(CaseNumberEvidenceSource::documentOCR, "scan.pdf"),
                                                     entry(CaseNumberEvidenceSource::folderName, "a"),
                                                     entry(CaseNumberEvidenceSource::documentFileName, "b.pdf"),
                                                     entry(CaseNumberEvidenceSource::documentText, "c.pdf")}};
    EXPECT_EQ(mixed.documentCaseNumberEvidence(),
              (QList<CaseNumberEvidence>{entry(CaseNumberEvidenceSource::documentOCR, "scan.pdf"),
                                         entry(CaseNumberEvidenceSource::documentFileName, "b.pdf"),
                                         entry(CaseNumberEvidenceSource::documentText, "c.pdf")}));
}
