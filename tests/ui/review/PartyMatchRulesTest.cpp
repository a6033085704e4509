/*
 * Pins down the wording and the enabling rules behind the party match sheet, with no widget, store
 * or file work involved. Three tables drive parameterized tests: how a candidate's evidence is
 * described, what follows once the store has returned a task after names were added, and how an
 * action error reads for the action that met it. Plain tests then cover the header, the prefilled
 * input, the button and the candidate lines. Expected texts are written out in full, so a change
 * of wording in the rules has to be repeated here.
 */
#include "common/TestSupport.h"
#include "ui/review/PartyMatchRules.h"
#include "ui/review/ReviewActionErrorText.h"

#include <gtest/gtest.h>

namespace {

using namespace PartyMatchRules;

// Keeps the case number fixed and varies just the source, so rows using it differ by where the
// number was found and not by its value.
CaseNumberEvidence evidence(CaseNumberEvidenceSource source)
{
    return {.caseNumber = QStringLiteral("(2024)沪0101民初100号"), .source = source};
}

struct EvidenceRow {
    const char *name;
    CaseCandidate candidate;
    const char *text;
    const char *symbol;
    bool isConfirmed;
};

// The rows fix an order of precedence. A remembered link wins even when document evidence is
// present, then evidence read from a document, then a number in the folder name, then party names
// alone. The second and fourth rows hold the same numbers and names and differ solely in the
// evidence source, which is enough to move the text from "cross-checked" to "can be checked". The
// third row leaves caseNumbers empty, so document evidence has to be recognised from
// caseNumberEvidence alone.
const EvidenceRow evidenceRows[] = {
    {"confirmedWinsOverDocumentEvidence",
     {.caseNumberEvidence = {evidence(CaseNumberEvidenceSource::documentText)},
      .partyNames = {QStringLiteral("张三")},
      .isUserConfirmed = true},
     "已记住的案件关联", "checkmark.shield.fill", true},
    {"documentEvidenceWithParties",
     {.caseNumbers = {QStringLiteral("(2024)沪0101民初100号")},
      .caseNumberEvidence = {evidence(CaseNumberEvidenceSource::documentOCR)},
      .partyNames = {QStringLiteral("张三")}},
     "本地文书案号已与目录当事人交叉核对", "doc.text.magnifyingglass", false},
    {"documentEvidenceWithoutParties",
     {.caseNumberEvidence = {evidence(CaseNumberEvidenceSource::documentFileName)}},
     "本地文书识别到案号，首次需确认归档层级", "doc.text.magnifyingglass", false},
    {"folderNameEvidenceIsNotDocumentEvidence",
     {.caseNumbers = {QStringLiteral("(2024)沪0101民初100号")},
      .caseNumberEvidence = {evidence(CaseNumberEvidenceSource::folderName)},
      .partyNames = {QStringLiteral("张三")}},
     "目录名含可核对案号", "info.circle", false},
    {"partiesOnly", {.partyNames = {QStringLiteral("张三")}}, "仅按当事人名称发现，需人工确认", "info.circle", false},
};

class CandidateEvidenceTest : public testing::TestWithParam<EvidenceRow> {};

TEST_P(CandidateEvidenceTest, MatchesTable)
{
    const EvidenceRow &row = GetParam();
    // The fields are compared one by one below, so a failure tells which of text, symbol or
    // confirmation is off.
    const CandidateEvidence expected {QString::fromUtf8(row.text), QString::fromUtf8(row.symbol), row.isConfirmed};
    const CandidateEvidence actual = candidateEvidence(row.candidate);
    EXPECT_EQ(actual.text, expected.text);
    EXPECT_EQ(actual.symbol, expected.symbol);
    EXPECT_EQ(actual.isConfirmed, expected.isConfirmed);
}

// The row name becomes part of the test name, so it must be unique within its table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Rows, CandidateEvidenceTest, testing::ValuesIn(evidenceRows),
                         [](const testing::TestParamInfo<EvidenceRow> &info) { return info.param.name; });

struct SupplementRow {
    const char *name;
    DeliveryTask returned;
    qsizetype candidateCount;
    bool resolves;
    // A null pointer here means the outcome carries no message at all, which is different from an
    // empty one.
    const char *message; // nullptr: none
};

// A matched path resolves the task even though a review reason is still set. Without a path, two
// candidates replace the reason with a request to choose. With none, the reason is put in front of
// a fixed hint about the root folder, and a general sentence takes its place when there is no
// reason.
const SupplementRow supplementRows[] = {
    {"matchedFolderResolves", {.matchedCasePath = QStringLiteral("/cases/a"), .reviewReason = QStringLiteral("x")}, 0,
     true, nullptr},
    {"tiedCandidatesAskForAChoice", {.reviewReason = QStringLiteral("多个候选")}, 2, false,
     "已找到候选目录；请核对后点击“选择并记住”。"},
    {"noMatchShowsTheReason", {.reviewReason = QStringLiteral("没有找到同名当事人的案件")}, 0, false,
     "没有找到同名当事人的案件；如原审案件位于其他分类，请重选包含该案件的根目录。"},
    {"noMatchWithoutReason", {}, 0, false, "尚未找到匹配案件；如原审案件位于其他分类，请重选包含该案件的根目录。"},
};

class SupplementOutcomeTest : public testing::TestWithParam<SupplementRow> {};

TEST_P(SupplementOutcomeTest, MatchesTable)
{
    const SupplementRow &row = GetParam();
    const SupplementOutcome outcome = supplementOutcome(row.returned, row.candidateCount);
    EXPECT_EQ(outcome.resolves, row.resolves);
    // The message is optional, so its absence is tested by itself rather than against an empty
    // string.
    if (row.message)
        EXPECT_EQ(outcome.message, QString::fromUtf8(row.message));
    else
        EXPECT_FALSE(outcome.message);
}

INSTANTIATE_TEST_SUITE_P(Rows, SupplementOutcomeTest, testing::ValuesIn(supplementRows),
                         [](const testing::TestParamInfo<SupplementRow> &info) { return info.param.name; });

TEST(PartyMatchRulesTest, HeaderAndPrefillFollowTheTask)
{
    const DeliveryTask named {.caseNumber = QStringLiteral("(2024)沪0101民初1号"),
                              .partyNames = QStringList {QStringLiteral("张三"), QStringLiteral("李四")}};
    EXPECT_EQ(headerSubtitle(named), QStringLiteral("(2024)沪0101民初1号"));
    EXPECT_EQ(prefilledPartyInput(named), QStringLiteral("张三、李四"));
    // A task without a case number and no task at all must read the same, so callers need not tell
    // them apart.
    EXPECT_EQ(headerSubtitle(DeliveryTask {}), QStringLiteral("当前短信未识别到案号"));
    EXPECT_EQ(headerSubtitle(std::nullopt), QStringLiteral("当前短信未识别到案号"));
    EXPECT_EQ(prefilledPartyInput(DeliveryTask {}), QString());
    EXPECT_EQ(prefilledPartyInput(std::nullopt), QString());
}

TEST(PartyMatchRulesTest, TheButtonNeedsNamesButSubmittingOnlyAnIdleSheet)
{
    EXPECT_FALSE(canPressStartMatching(QString(), false));
    // The ideographic space U+3000 counts as blank too, as do the ordinary space and the line
    // break.
    EXPECT_FALSE(canPressStartMatching(QStringLiteral(" \n\u3000"), false));
    EXPECT_FALSE(canPressStartMatching(QStringLiteral("张三"), true));
    EXPECT_TRUE(canPressStartMatching(QStringLiteral("张三"), false));
    // Submitting looks at the working flag alone, so blank input can still be submitted and
    // answered with an error text.
    EXPECT_TRUE(canSubmitPartyInput(false));
    EXPECT_FALSE(canSubmitPartyInput(true));
}

TEST(PartyMatchRulesTest, CandidateLinesShowTwoCaseNumbersAndTheCount)
{
    // With three numbers the line stops after the second and gives no sign of the third.
    const CaseCandidate three {.caseNumbers = {QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3")}};
    EXPECT_EQ(candidateCaseNumbersLine(three), QStringLiteral("识别案号：A1、B2"));
    EXPECT_FALSE(candidateCaseNumbersLine(CaseCandidate {}));
    EXPECT_EQ(candidateCountText(2), QStringLiteral("2 项"));
}

struct ErrorTextRow {
    const char *name;
    ReviewTaskActionError::Case errorCase;
    ReviewAction action;
    const char *expected;
};

// Just taskNotAvailable is worded by action: finalIgnore speaks of ignoring, while the other four
// actions share a neutral sentence. The last two rows show errors whose own text is used
// unchanged.
const ErrorTextRow errorTextRows[] = {
    {"ignoreKeepsIgnoringText", ReviewTaskActionError::Case::taskNotAvailable, ReviewAction::finalIgnore,
     "该事项已变化或不支持忽略，请刷新后重试。"},
    {"partiesSayNothingOfIgnoring", ReviewTaskActionError::Case::taskNotAvailable, ReviewAction::supplementParties,
     "该事项已变化或不支持此操作，请刷新后重试。"},
    {"candidateSaysNothingOfIgnoring", ReviewTaskActionError::Case::taskNotAvailable, ReviewAction::selectCandidate,
     "该事项已变化或不支持此操作，请刷新后重试。"},
    {"resumeSaysNothingOfIgnoring", ReviewTaskActionError::Case::taskNotAvailable, ReviewAction::resume,
     "该事项已变化或不支持此操作，请刷新后重试。"},
    {"rematchSaysNothingOfIgnoring", ReviewTaskActionError::Case::taskNotAvailable, ReviewAction::rematch,
     "该事项已变化或不支持此操作，请刷新后重试。"},
    {"otherCasesVerbatim", ReviewTaskActionError::Case::invalidPartyNames, ReviewAction::supplementParties,
     "请输入完整的当事人姓名或单位名称，多个名称可用顿号分隔。"},
    {"busyVerbatim", ReviewTaskActionError::Case::busy, ReviewAction::selectCandidate,
     "当前正在同步、下载、归档或扫描目录，请稍后再处理。"},
};

class ReviewActionErrorTextTest : public testing::TestWithParam<ErrorTextRow> {};

TEST_P(ReviewActionErrorTextTest, MatchesTable)
{
    const ErrorTextRow &row = GetParam();
    EXPECT_EQ(reviewActionErrorText(ReviewTaskActionError(row.errorCase), row.action), QString::fromUtf8(row.expected));
}

INSTANTIATE_TEST_SUITE_P(Rows, ReviewActionErrorTextTest, testing::ValuesIn(errorTextRows),
                         [](const testing::TestParamInfo<ErrorTextRow> &info) { return info.param.name; });

} // namespace
