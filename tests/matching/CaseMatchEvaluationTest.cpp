/*
 * Checks how a case number and party names are matched against a list of case folders, and whether
 * the answer is one folder, several offered ones or none with a reason. A table of rows drives the
 * main test: each row is turned into candidates, evaluated, and compared whole with the result it
 * names. The later tests evaluate several lists in turn, going back to an earlier one, so that an
 * answer carried over from another list would show.
 */
#include "common/TestSupport.h"
#include "matching/CaseMatchEvaluation.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <optional>

namespace {
// The table and the constants below use this while they are being initialised, so it has to stay
// above them: within a file such objects are set up from top to bottom.
const QString number = QStringLiteral("（2024）京0105民初12345号");

// A short form of a candidate, so that a row names only what matters to it. The defaults describe
// a folder with no indexed number, no parties and no confirmation.
struct FolderSpec {
    const char *folderName = "";
    QStringList caseNumbers {};
    QStringList partyNames {};
    // Where the indexed numbers came from; only the document sources make a folder confirmable.
    CaseNumberEvidenceSource evidenceSource = CaseNumberEvidenceSource::folderName;
    // Separate from the evidence source: a folder may have user-confirmed evidence while this is
    // false, and a row below shows that such a folder is only offered.
    bool isUserConfirmed = false;
};

CaseCandidate candidateFrom(const FolderSpec &spec)
{
    CaseCandidate candidate;
    // A new id on each call, so two candidates built from the same spec are not the same one.
    // Expected results must reuse the candidates passed to the evaluation.
    candidate.id = QUuid::createUuid();
    candidate.folderName = QString::fromUtf8(spec.folderName);
    candidate.path = QStringLiteral("/cases/") + candidate.folderName;
    candidate.caseNumbers = spec.caseNumbers;
    // Each number gets one piece of evidence, all with the row's source. With no numbers there is
    // no evidence either, and a number can then come only from the folder name.
    for (const QString &caseNumber : spec.caseNumbers)
        candidate.caseNumberEvidence.append(
            {.caseNumber = caseNumber, .source = spec.evidenceSource, .sourceName = QStringLiteral("判决书.pdf")});
    candidate.partyNames = spec.partyNames;
    candidate.isUserConfirmed = spec.isUserConfirmed;
    return candidate;
}

enum class Outcome { unique, ambiguous, none };

// One case of the table. The basis and the matched names are filled in for unique outcomes only,
// and the reason only for none; elsewhere they stay empty and are compared as empty.
struct MatchRow {
    const char *name;
    std::optional<QString> caseNumber;
    QStringList partyNames;
    QList<FolderSpec> folders;
    Outcome outcome;
    // unique: the one folder; ambiguous: the offered folders in order.
    QStringList folderNames;
    // What decided a unique match: the number, the parties, or the number with the parties
    // choosing between folders that share it.
    std::optional<CaseMatchBasis> basis;
    // In the order of the message, not of the folder, as a row whose message names 李四 before 张三
    // shows.
    QStringList matchedPartyNames;
    const char *reason = "";
};

const QStringList zhangAndLi = {QStringLiteral("张三"), QStringLiteral("李四")};
// Known only by a number read from a PDF, with no party and no confirmation. That is too little
// for a unique match, so the folder is offered for the user to decide.
const FolderSpec pdfOnlyFolder {.folderName = "batch-07",
                                .caseNumbers = {number},
                                .evidenceSource = CaseNumberEvidenceSource::documentText};

// The rows follow the order of decision. A number is tried first, and a document number makes a
// folder unique only if the folder has some party, even one the message doesn't name. Among
// folders sharing the number, the one with more shared names wins: in
// sharedNumberMoreSharedNamesWins "case" has two and "copy" one. A tie offers them all. Without a
// number hit the parties decide alone, and then the winner must also have a case number or a
// confirmation, or it is merely offered.
const MatchRow matchRows[] = {
    {.name = "noFoldersWithNumberAndParties",
     .caseNumber = number,
     .partyNames = zhangAndLi,
     .outcome = Outcome::none,
     .reason = "案号与当事人均未在案件目录中形成匹配"},
    {.name = "noFoldersWithNumberOnly",
     .caseNumber = number,
     .outcome = Outcome::none,
     .reason = "案件目录中未找到该案号；短信中未识别到可用于补充匹配的当事人"},
    {.name = "noFoldersWithPartiesOnly",
     .partyNames = zhangAndLi,
     .outcome = Outcome::none,
     .reason = "当事人未在案件目录中形成匹配"},
    {.name = "nothingToMatchWith",
     .folders = {{.folderName = "（2024）京0105民初12345号"}},
     .outcome = Outcome::none,
     .reason = "短信中没有可确认的案号或当事人"},
    {.name = "blankNumberIsNoNumber",
     .caseNumber = QStringLiteral(" \u3000\n"),
     .partyNames = {QStringLiteral("王五")},
     .folders = {{.folderName = "（2024）京0105民初12345号"}},
     .outcome = Outcome::none,
     .reason = "当事人未在案件目录中形成匹配"},
    {.name = "blankPartyNamesAreNoNames",
     .caseNumber = QStringLiteral("（2020）京01民终1号"),
     .partyNames = {QStringLiteral("  "), QString()},
     .outcome = Outcome::none,
     .reason = "案件目录中未找到该案号；短信中未识别到可用于补充匹配的当事人"},
    {.name = "asciiNumberWithBlanksHitsFolderName",
     .caseNumber = QStringLiteral(" (2024) 京0105 民初 12345号 "),
     .folders = {{.folderName = "other"}, {.folderName = "（2024）京0105民初12345号"}},
     .outcome = Outcome::unique,
     .folderNames = {QStringLiteral("（2024）京0105民初12345号")},
     .basis = CaseMatchBasis::caseNumber},
    {.name = "numberFromPdfTextAloneIsOffered",
     .caseNumber = number,
     .partyNames = zhangAndLi,
     .folders = {pdfOnlyFolder},
     .outcome = Outcome::ambiguous,
     .folderNames = {QStringLiteral("batch-07")}},
    {.name = "numberFromPdfTextWithAnyPartyIsUnique",
     .caseNumber = number,
     .partyNames = zhangAndLi,
     .folders = {{.folderName = "王五",
                  .caseNumbers = {number},
                  .partyNames = {QStringLiteral("王五")},
                  .evidenceSource = CaseNumberEvidenceSource::documentOCR}},
     .outcome = Outcome::unique,
     .folderNames = {QStringLiteral("王五")},
     .basis = CaseMatchBasis::caseNumber},
    {.name = "partyWithoutDocumentEvidenceIsOffered",
     .caseNumber = number,
     .folders = {{.folderName = "王五",
                  .caseNumbers = {number},
                  .partyNames = {QStringLiteral("王五")},
                  .evidenceSource = CaseNumberEvidenceSource::userConfirmed}},
     .outcome = Outcome::ambiguous,
     .folderNames = {QStringLiteral("王五")}},
    {.name = "confirmedFolderIsUnique",
     .caseNumber = number,
     .folders = {{.folderName = "batch-07",
                  .caseNumbers = {number},
                  .evidenceSource = CaseNumberEvidenceSource::userConfirmed,
                  .isUserConfirmed = true}},
     .outcome = Outcome::unique,
     .folderNames = {QStringLiteral("batch-07")},
     .basis = CaseMatchBasis::caseNumber},
    {.name = "sharedNumberMoreSharedNamesWins",
     .caseNumber = number,
     .partyNames = {QStringLiteral("李四"), QStringLiteral("赵六"), QStringLiteral("张三")},
     .folders = {{.folderName = "copy", .caseNumbers = {number}, .partyNames = {QStringLiteral("张三")}},
                 {.folderName = "case",
                  .caseNumbers = {number},
                  .partyNames = {QStringLiteral("张三"), QStringLiteral("李 四")}}},
     .outcome = Outcome::unique,
     .folderNames = {QStringLiteral("case")},
     .basis = CaseMatchBasis::caseNumberAndParty,
     .matchedPartyNames = {QStringLiteral("李四"), QStringLiteral("张三")}},
    {.name = "sharedNumberTiedNamesOffersAll",
     .caseNumber = number,
     .partyNames = zhangAndLi,
     .folders = {{.folderName = "a", .caseNumbers = {number}, .partyNames = {QStringLiteral("张三")}},
                 {.folderName = "b", .caseNumbers = {number}, .partyNames = {QStringLiteral("李四")}},
                 {.folderName = "c", .caseNumbers = {QStringLiteral("（2020）京01民终1号")}}},
     .outcome = Outcome::ambiguous,
     .folderNames = {QStringLiteral("a"), QStringLiteral("b")}},
    {.name = "sharedNumberNoSharedNamesOffersAll",
     .caseNumber = number,
     .partyNames = {QStringLiteral("赵六")},
     .folders = {{.folderName = "a", .caseNumbers = {number}, .partyNames = {QStringLiteral("张三")}},
                 {.folderName = "b", .caseNumbers = {number}}},
     .outcome = Outcome::ambiguous,
     .folderNames = {QStringLiteral("a"), QStringLiteral("b")}},
    {.name = "noNumberBothNamesBeatOne",
     .partyNames = zhangAndLi,
     .folders = {{.folderName = "张三", .caseNumbers = {number}, .partyNames = {QStringLiteral("张三")}},
                 {.folderName = "张三诉李四合同纠纷",
                  .caseNumbers = {QStringLiteral("（2020）京01民终1号")},
                  .partyNames = zhangAndLi}},
     .outcome = Outcome::unique,
     .folderNames = {QStringLiteral("张三诉李四合同纠纷")},
     .basis = CaseMatchBasis::partyNames,
     .matchedPartyNames = zhangAndLi},
    {.name = "noNumberWinnerWithoutIdentityIsOffered",
     .partyNames = zhangAndLi,
     .folders = {{.folderName = "张三", .caseNumbers = {number}, .partyNames = {QStringLiteral("张三")}},
                 {.folderName = "张三李四", .partyNames = zhangAndLi}},
     .outcome = Outcome::ambiguous,
     .folderNames = {QStringLiteral("张三李四")}},
    {.name = "noNumberConfirmedWinnerIsUnique",
     .partyNames = {QStringLiteral("张三")},
     .folders = {{.folderName = "张三", .partyNames = {QStringLiteral("张三")}, .isUserConfirmed = true}},
     .outcome = Outcome::unique,
     .folderNames = {QStringLiteral("张三")},
     .basis = CaseMatchBasis::partyNames,
     .matchedPartyNames = {QStringLiteral("张三")}},
    {.name = "noNumberTiedPartiesOfferAll",
     .partyNames = {QStringLiteral("张三")},
     .folders = {{.folderName = "a", .caseNumbers = {number}, .partyNames = {QStringLiteral("张三")}},
                 {.folderName = "b", .partyNames = {QStringLiteral("张三")}}},
     .outcome = Outcome::ambiguous,
     .folderNames = {QStringLiteral("a"), QStringLiteral("b")}},
    {.name = "unmatchedNumberFallsBackToParties",
     .caseNumber = QStringLiteral("（2020）京01民终1号"),
     .partyNames = {QStringLiteral("张三")},
     .folders = {{.folderName = "a", .caseNumbers = {number}, .partyNames = {QStringLiteral("张三")}}},
     .outcome = Outcome::unique,
     .folderNames = {QStringLiteral("a")},
     .basis = CaseMatchBasis::partyNames,
     .matchedPartyNames = {QStringLiteral("张三")}},
    {.name = "nameIsNeverPartOfALongerName",
     .caseNumber = QStringLiteral("（2020）京01民终1号"),
     .partyNames = {QStringLiteral("张三")},
     .folders = {{.folderName = "a", .caseNumbers = {number}, .partyNames = {QStringLiteral("张三丰")}}},
     .outcome = Outcome::none,
     .reason = "案号与当事人均未在案件目录中形成匹配"},
    {.name = "deliveryNamesInComparisonForm",
     .partyNames = {QStringLiteral(" 张 三 "), QStringLiteral("北京某某有限公司(原北京某某厂)")},
     .folders = {{.folderName = "a",
                  .caseNumbers = {number},
                  .partyNames = {QStringLiteral("北京某某有限公司（原北京某某厂）")}}},
     .outcome = Outcome::unique,
     .folderNames = {QStringLiteral("a")},
     .basis = CaseMatchBasis::partyNames,
     .matchedPartyNames = {QStringLiteral("北京某某有限公司（原北京某某厂）")}},
};

class CaseMatchEvaluationTest : public testing::TestWithParam<MatchRow>
{
};

TEST_P(CaseMatchEvaluationTest, DecidesAsTheTableSays)
{
    const MatchRow &row = GetParam();
    // Built once for the row, because the expected result below has to hold the very same ids as
    // the list that is evaluated.
    QList<CaseCandidate> candidates;
    for (const FolderSpec &folder : row.folders)
        candidates.append(candidateFrom(folder));
    // The name must be that of a folder in the same row: the search result is used without a check
    // for the end of the list. If names repeat, the first folder is taken.
    const auto candidateNamed = [&candidates](const QString &folderName) {
        return *std::find_if(candidates.cbegin(), candidates.cend(),
                             [&folderName](const CaseCandidate &candidate) { return candidate.folderName == folderName; });
    };

    const CaseMatchEvaluation evaluation = CaseMatchEvaluation::evaluate(row.caseNumber, row.partyNames, candidates);

    // Comparing the whole evaluation also catches a basis or matched names set where a row expects
    // none, as with every ambiguous outcome.
    CaseMatchEvaluation expected {.basis = row.basis, .matchedPartyNames = row.matchedPartyNames};
    switch (row.outcome) {
    case Outcome::unique:
        expected.result = CaseMatchResult::unique(candidateNamed(row.folderNames.first()));
        break;
    case Outcome::ambiguous: {
        QList<CaseCandidate> offered;
        // Offered folders are compared in order, so a row has to list them as the evaluation
        // returns them, which here is the order of the candidates.
        for (const QString &folderName : row.folderNames)
            offered.append(candidateNamed(folderName));
        expected.result = CaseMatchResult::ambiguous(offered);
        break;
    }
    case Outcome::none:
        expected.result = CaseMatchResult::none(QString::fromUtf8(row.reason));
        break;
    }
    EXPECT_EQ(evaluation, expected);
}

// gtest builds the test names from these, so each row's name must be unique and made of ASCII
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Rows, CaseMatchEvaluationTest, testing::ValuesIn(matchRows),
                         [](const testing::TestParamInfo<MatchRow> &info) { return info.param.name; });

// A re-index evaluates many tasks against one list and then against the next: each answer comes from
// the list it is given, whichever was evaluated before.
TEST(CaseMatchEvaluationLists, AnswersFromTheListItIsGiven)
{
    // No indexed numbers are given here, so each match rests on the number found in the folder
    // name, whether at its start or further inside it.
    const QList<CaseCandidate> first {candidateFrom({.folderName = "（2024）京0105民初12345号张三诉李四"}),
                                      candidateFrom({.folderName = "（2023）京0105民初1号王五"})};
    // Copies keep the ids of the candidates they share, so these lists differ in which folders
    // they hold and not in the folders themselves.
    QList<CaseCandidate> changed = first;
    changed.removeFirst();
    QList<CaseCandidate> grown = changed;
    grown.append(candidateFrom({.folderName = "张三 案号（2024）京0105民初12345号"}));

    EXPECT_EQ(CaseMatchEvaluation::evaluate(number, {}, first).result, CaseMatchResult::unique(first.first()));
    // Without its first folder the list no longer holds the number, though the evaluation just
    // before found it.
    EXPECT_EQ(CaseMatchEvaluation::evaluate(number, {}, changed).result.kind, CaseMatchResult::Kind::none);
    EXPECT_EQ(CaseMatchEvaluation::evaluate(number, {}, grown).result, CaseMatchResult::unique(grown.last()));
    // The first list once more, after two others: the earlier answer has to come back, and not
    // that of the list evaluated last.
    EXPECT_EQ(CaseMatchEvaluation::evaluate(number, {}, first).result, CaseMatchResult::unique(first.first()));
    // The joined list holds two folders with the number, the head of one list and the tail of the
    // other. Without party names nothing separates them, so both are offered in list order.
    EXPECT_EQ(CaseMatchEvaluation::evaluate(number, {}, first + grown).result,
              CaseMatchResult::ambiguous({first.first(), grown.last()}));
}

// The same for the folders' party names, read once per list too: a list whose names changed in place
// of another's answers from its own names.
TEST(CaseMatchEvaluationLists, MatchesPartyNamesOfTheListItIsGiven)
{
    const QStringList zhang {QStringLiteral("张三")};
    // Neither folder has the number asked for below, so the parties decide. The number in each
    // folder name is still needed: it identifies the folder well enough for a unique match.
    const QList<CaseCandidate> first {
        candidateFrom({.folderName = "（2024）京0105民初1号", .partyNames = {QStringLiteral("张三")}}),
        candidateFrom({.folderName = "（2024）京0105民初2号", .partyNames = {QStringLiteral("王五")}})};
    QList<CaseCandidate> renamed = first;
    // Assigning through the copy detaches it, so the first list keeps its names. Ids, paths and
    // folder names stay equal, and only the party names tell the lists apart.
    renamed[0].partyNames = {QStringLiteral("赵六")};
    renamed[1].partyNames = {QStringLiteral("张 三"), QStringLiteral("李四")};
    QList<CaseCandidate> shared = renamed;
    shared[0].partyNames = zhang;

    EXPECT_EQ(CaseMatchEvaluation::evaluate(number, zhang, first).result, CaseMatchResult::unique(first.first()));
    EXPECT_EQ(CaseMatchEvaluation::evaluate(number, zhang, renamed).result, CaseMatchResult::unique(renamed.last()));
    // Both folders have 张三, but only the last has 李四 as well, so two shared names beat one. The
    // name stored as "张 三" counts in spite of its blank.
    EXPECT_EQ(CaseMatchEvaluation::evaluate(std::nullopt, zhangAndLi, shared),
              (CaseMatchEvaluation {.result = CaseMatchResult::unique(shared.last()),
                                    .basis = CaseMatchBasis::partyNames,
                                    .matchedPartyNames = zhangAndLi}));
    // With 张三 alone the same two folders tie at one name each, so both are offered.
    EXPECT_EQ(CaseMatchEvaluation::evaluate(std::nullopt, zhang, shared).result,
              CaseMatchResult::ambiguous({shared.first(), shared.last()}));
    // Back to the first list, where 张三 stands in one folder only, after the lists in which the
    // names had moved.
    EXPECT_EQ(CaseMatchEvaluation::evaluate(std::nullopt, zhang, first).result,
              CaseMatchResult::unique(first.first()));
}

TEST(CaseMatchEvaluationEquality, ComparesResultBasisAndNames)
{
    const CaseMatchEvaluation first {.result = CaseMatchResult::none(QStringLiteral("当事人未在案件目录中形成匹配"))};
    CaseMatchEvaluation second = first;
    EXPECT_EQ(first, second);
    // Both results are of the kind none and differ in their reason alone, which must be enough to
    // make the evaluations unequal.
    second.result = CaseMatchResult::none(QStringLiteral("短信中没有可确认的案号或当事人"));
    EXPECT_NE(first, second);
}
}
