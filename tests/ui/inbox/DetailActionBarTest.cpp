/*
 * Checks the rules behind the detail action bar with tables of task states and the bar each one
 * must give. Builder functions make an Input, rows adjust it, and parameterised tests pass it to
 * the rule functions and compare the results with the row. The tables go from coarse to fine:
 * group and button titles first, then the predicates, the archive button with the step it leads
 * to, and the full form of single buttons. Two plain tests at the end cover labels and the message
 * line. Rows are built during static initialisation, so they hold plain values and depend on no
 * running application object.
 */
#include "common/TestSupport.h"
#include "ui/inbox/DetailActionBarRules.h"
#include "ui/inbox/DetailActionRules.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace DetailActionBarRules;

// Carries a hash and a path because a downloaded task without them counts as incomplete: the
// documentWithoutHash row resets the hash and expects manual review. The hash is 64 letters, the
// length of a SHA-256 in hex, and the path is only a string; no file is created.
DeliveryDocument staged()
{
    return {.id = QUuid::createUuid(),
            .name = QStringLiteral("判决书.pdf"),
            .sha256 = QString(64, QLatin1Char('a')),
            .localPath = QStringLiteral("/staging/判决书.pdf")};
}

// A downloaded task with complete staged documents, matched through the case root, nothing busy.
Input downloadedInput()
{
    Input input;
    input.task = {.id = QUuid::createUuid(),
                  .status = DeliveryTaskStatus::downloaded,
                  .matchedCasePath = QStringLiteral("/cases/A"),
                  .matchBasis = CaseMatchBasis::caseNumber,
                  .documents = {staged()}};
    input.caseDirectoryAccessEnabled = true;
    input.hasAuthorizedUniqueArchiveDirectory = true;
    input.canArchive = true;
    return input;
}

// Takes the base by value and returns the changed copy, so no row can affect another. The default
// argument is evaluated at every call, which gives each row its own fresh downloaded task. The
// base comes second so that a row can start from another builder, as the a3NotEligible and e2 rows
// do.
Input with(std::function<void(Input &)> change, Input input = downloadedInput())
{
    change(input);
    return input;
}

// Keeps the order of the items and includes labels as well as buttons, so comparing the joined
// titles also checks the layout from first to last.
QStringList titlesOf(const Content &content)
{
    QStringList titles;
    for (const Item &item : content.items)
        titles.append(item.title);
    return titles;
}

// Group and buttons per state.
struct GroupRow {
    const char *name;
    Input input;
    Group group;
    const char *titles; // joined by "|"
};

// Leaves finalIgnoredAt and mergedIntoMessageID unset. Both matter: an ignored task with the first
// belongs to finallyIgnored, and one with the second to notDownloaded. With authorised false the
// bar has three buttons; with true the folder button drops out and two remain.
Input preliminarilyIgnored(bool authorised)
{
    Input input;
    input.task = {.id = QUuid::createUuid(), .messageID = 5, .status = DeliveryTaskStatus::ignored};
    input.hasAuthorizedUniqueArchiveDirectory = authorised;
    input.isMessagePDFEligible = true;
    return input;
}

// Each row names the expected group and the exact titles in order. Rows built with the helper
// above start from a downloaded, matched task, so its documents and folder stay in place even when
// the status is changed. The group must then follow the status and not those leftovers.
const GroupRow groupRows[] = {
    {"preliminarilyIgnoredWithoutFolder", preliminarilyIgnored(false), Group::preliminarilyIgnored,
     "人工忽略|为本案选择目录|制作归档 PDF"},
    {"preliminarilyIgnoredWithFolder", preliminarilyIgnored(true), Group::preliminarilyIgnored, "人工忽略|制作归档 PDF"},
    {"finallyIgnored",
     with([](Input &input) {
         input.task.status = DeliveryTaskStatus::ignored;
         // The timestamp is what makes the ignore final. The bar then shrinks to a single label
         // with no button.
         input.task.finalIgnoredAt = QDateTime::currentDateTimeUtc();
     }),
     Group::finallyIgnored, "最终忽略"},
    {"archivedWithPendingAudit",
     with([](Input &input) {
         input.task.status = DeliveryTaskStatus::completed;
         // The audit button needs both an incomplete audit and at least one waiting event. The
         // next two rows each supply only one of the two and must get the normal archived bar, so
         // a change that tests just one condition fails here.
         input.task.archiveAuditComplete = false;
         input.task.pendingArchiveAuditEvents = QList<AuditEvent> {AuditEvent {}};
     }),
     Group::archived, "补写审计记录"},
    {"archivedAuditIncompleteButNothingPending",
     with([](Input &input) {
         input.task.status = DeliveryTaskStatus::completed;
         input.task.archiveAuditComplete = false;
     }),
     Group::archived, "保持已归档|重新选择目录并归档"},
    {"archivedAuditNotRecorded",
     with([](Input &input) {
         input.task.status = DeliveryTaskStatus::completed;
         // Leaves archiveAuditComplete at its default instead of setting it to false. A waiting
         // event alone must not replace the normal archived bar.
         input.task.pendingArchiveAuditEvents = QList<AuditEvent> {AuditEvent {}};
     }),
     Group::archived, "保持已归档|重新选择目录并归档"},
    {"downloadedWithFolder", downloadedInput(), Group::downloaded, "忽略|为本案选择目录|归档到案件目录"},
    {"downloadedOneCandidate",
     with([](Input &input) {
         input.hasAuthorizedUniqueArchiveDirectory = false;
         // One candidate asks for confirmation, while two in the next row ask for a choice. In
         // both rows the last button no longer archives but offers to pick the case root again,
         // because no unique folder is authorised.
         input.caseCandidateCount = 1;
     }),
     Group::downloaded, "忽略|确认建议目录|为本案选择目录|重选案件根目录"},
    {"downloadedTiedCandidates",
     with([](Input &input) {
         input.hasAuthorizedUniqueArchiveDirectory = false;
         input.caseCandidateCount = 2;
     }),
     Group::downloaded, "忽略|选择候选案件|为本案选择目录|重选案件根目录"},
    {"downloadedOwnFolderFailedTargetCheck",
     with([](Input &input) {
         // The ownFolder row below shows three buttons for the same basis without the failure.
         // With it, the archive button itself turns into choosing the case folder again, as
         // archiveRows shows, so the bar must offer that title once and not twice.
         input.task.matchBasis = CaseMatchBasis::manualArchiveDirectory;
         input.task.archiveFailureCategory = CaseArchiveFailureCategory::targetSafety;
         input.task.archiveFailureRetryable = false;
     }),
     Group::downloaded, "忽略|重新选择本案目录"},
    {"downloadedOwnFolder",
     with([](Input &input) { input.task.matchBasis = CaseMatchBasis::manualArchiveDirectory; }), Group::downloaded,
     "忽略|重新选择本案目录|归档到本案目录"},
    {"pendingReview",
     with([](Input &input) {
         input.task.status = DeliveryTaskStatus::pendingReview;
         input.task.originalURL = QStringLiteral("https://zxfw.court.gov.cn/x");
     }),
     Group::notDownloaded, "转入人工处理|立即安全下载"},
    {"mergedSegment",
     with([](Input &input) {
         input.task.status = DeliveryTaskStatus::ignored;
         // The status is ignored here too, but being merged into another message takes precedence
         // over the preliminary ignore, so the task gets the buttons of one that is not
         // downloaded.
         input.task.mergedIntoMessageID = 4;
     }),
     Group::notDownloaded, "转入人工处理|立即安全下载"},
};

class ActionGroupTest : public testing::TestWithParam<GroupRow> {};

// Compares one joined string, so a missing, extra or reordered button fails as surely as a wrong
// title.
TEST_P(ActionGroupTest, MatchesTable)
{
    const GroupRow &row = GetParam();
    const Content bar = content(row.input);
    EXPECT_EQ(bar.group, row.group);
    EXPECT_EQ(titlesOf(bar).join(QLatin1Char('|')), QString::fromUtf8(row.titles));
}

// The row name becomes part of the test name. GoogleTest requires these to be unique within the
// suite and made of letters, digits and underscores, so a new row must not use spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(Rows, ActionGroupTest, testing::ValuesIn(groupRows),
                         [](const testing::TestParamInfo<GroupRow> &info) { return info.param.name; });

// Predicates.
struct PredicateRow {
    const char *name;
    Input input;
    // The four expectations are filled by position in this order. They are all bools, so swapping
    // two of them in a row still compiles and only shows up as a failing or misleading test.
    bool storeBusy;
    bool manualReview;
    bool ownFolderFailed;
    bool needsRoot;
};

// The five running-work rows set one flag each, which proves that any single one makes the store
// busy. For the documents, an empty list or a missing hash calls for manual review, while an
// emptied localPath does not.
const PredicateRow predicateRows[] = {
    {"readyToArchive", downloadedInput(), false, false, false, false},
    {"archiveRunning", with([](Input &input) { input.isArchiveActive = true; }), true, false, false, false},
    {"downloadRunning", with([](Input &input) { input.isDownloadActive = true; }), true, false, false, false},
    {"processingRun", with([](Input &input) { input.isProcessing = true; }), true, false, false, false},
    {"syncing", with([](Input &input) { input.isSyncing = true; }), true, false, false, false},
    {"reindexing", with([](Input &input) { input.isCaseDirectoryChecking = true; }), true, false, false, false},
    {"sourceSafetyFailure",
     with([](Input &input) { input.task.archiveFailureCategory = CaseArchiveFailureCategory::sourceSafety; }), false,
     true, false, false},
    {"notRetryableWithoutCategory", with([](Input &input) { input.task.archiveFailureRetryable = false; }), false,
     true, false, false},
    {"notRetryableTargetSafety",
     with([](Input &input) {
         // A stopped retry alone means manual review, as the row above shows. With a targetSafety
         // category the fault lies with the destination and not the staged file, so review is not
         // asked for and a new case root is needed instead.
         input.task.archiveFailureRetryable = false;
         input.task.archiveFailureCategory = CaseArchiveFailureCategory::targetSafety;
     }),
     false, false, false, true},
    {"noDocuments", with([](Input &input) { input.task.documents.clear(); }), false, true, false, false},
    {"documentWithoutHash", with([](Input &input) { input.task.documents[0].sha256.reset(); }), false, true, false,
     false},
    {"documentWithEmptyPathCounts", with([](Input &input) { input.task.documents[0].localPath = QString(); }), false,
     false, false, false},
    {"ownFolderFailedTargetCheck",
     with([](Input &input) {
         // The same category leads elsewhere when the folder was chosen for this case alone: the
         // failure is reported against that folder, and picking a new case root is not asked for.
         input.task.matchBasis = CaseMatchBasis::manualArchiveDirectory;
         input.task.archiveFailureCategory = CaseArchiveFailureCategory::targetSafety;
     }),
     false, false, true, false},
    {"rootAccessOff", with([](Input &input) { input.caseDirectoryAccessEnabled = false; }), false, false, false, true},
    {"noUniqueFolder", with([](Input &input) { input.hasAuthorizedUniqueArchiveDirectory = false; }), false, false,
     false, true},
    {"ownFolderNeverNeedsRoot",
     with([](Input &input) {
         // Root access is off, which forces a root selection in the rootAccessOff row. A folder
         // chosen for this case does not depend on the root, so nothing is needed here.
         input.task.matchBasis = CaseMatchBasis::manualArchiveDirectory;
         input.caseDirectoryAccessEnabled = false;
     }),
     false, false, false, false},
};

class PredicateTest : public testing::TestWithParam<PredicateRow> {};

// Two of the predicates receive only the task, so running work and access flags cannot influence
// them. The other two look at the whole input.
TEST_P(PredicateTest, MatchesTable)
{
    const PredicateRow &row = GetParam();
    EXPECT_EQ(isStoreBusy(row.input), row.storeBusy);
    EXPECT_EQ(requiresManualReview(row.input.task), row.manualReview);
    EXPECT_EQ(perCaseDirectoryFailedTargetSafety(row.input.task), row.ownFolderFailed);
    EXPECT_EQ(needsCaseRootSelection(row.input), row.needsRoot);
}

INSTANTIATE_TEST_SUITE_P(Rows, PredicateTest, testing::ValuesIn(predicateRows),
                         [](const testing::TestParamInfo<PredicateRow> &info) { return info.param.name; });

// The archive button of a downloaded task: title, symbol, help, enabled state and where it leads.
struct ArchiveRow {
    const char *name;
    Input input;
    const char *title;
    const char *symbol;
    const char *help;
    // Expected state of the button for the step below, which may be something other than
    // archiving. A row can therefore set canArchive to false and still expect true here.
    bool enabled;
    // Comes from DetailActionRules, not from the bar rules. Holding it beside the texts keeps what
    // the button says and what a click does in agreement.
    DetailActionRules::ArchiveStep::Kind step;
};

using StepKind = DetailActionRules::ArchiveStep::Kind;

// The rows also fix which condition wins when several hold. Manual review comes before the index
// check, and a folder chosen for this case comes before the state of the case root. A working or
// failed archive state changes only the title: in the archiving row the button stays enabled
// because canArchive is still true. For the archive step, canArchive set to false or other running
// work disables it.
const ArchiveRow archiveRows[] = {
    {"archivable", downloadedInput(), "归档到案件目录", "folder.badge.plus",
     "复制到唯一匹配案件目录根层；不覆盖同名不同内容文件", true, StepKind::archive},
    {"storeRefusesArchive", with([](Input &input) { input.canArchive = false; }), "归档到案件目录", "folder.badge.plus",
     "复制到唯一匹配案件目录根层；不覆盖同名不同内容文件", false, StepKind::archive},
    {"archiving", with([](Input &input) { input.archiveState = CaseArchiveState::working(); }), "正在归档",
     "folder.badge.plus", "复制到唯一匹配案件目录根层；不覆盖同名不同内容文件", true, StepKind::archive},
    {"retryableFailure",
     with([](Input &input) { input.archiveState = CaseArchiveState::failed(QStringLiteral("x"), true); }), "重新归档",
     "folder.badge.plus", "复制到唯一匹配案件目录根层；不覆盖同名不同内容文件", true, StepKind::archive},
    {"sourceSafetyGoesToManualReview",
     with([](Input &input) {
         input.task.archiveFailureCategory = CaseArchiveFailureCategory::sourceSafety;
         // Moving to manual review does not archive anything, so the button must stay enabled
         // although the store refuses to archive.
         input.canArchive = false;
     }),
     "转入人工处理", "person.crop.circle.badge.exclamationmark", "暂存文书信息不完整；转入异常处理进行人工核对", true,
     StepKind::moveToManualReview},
    {"retriesStoppedGoesToManualReview",
     with([](Input &input) {
         // Leads to the same step as the row above but with another help text: this one says that
         // automatic retries have stopped, the other that the staged document data is incomplete.
         input.task.archiveFailureRetryable = false;
         input.task.archiveFailureCategory = CaseArchiveFailureCategory::unknown;
     }),
     "转入人工处理", "person.crop.circle.badge.exclamationmark", "自动重试已停止；转入异常处理以人工核对暂存文件", true,
     StepKind::moveToManualReview},
    {"manualReviewWinsWhileReindexing",
     with([](Input &input) {
         // Two conditions at once: the missing documents decide title, symbol, help and step,
         // while the running index check still disables the button. A result of "案件目录索引中" would
         // mean the order was reversed.
         input.task.documents.clear();
         input.isCaseDirectoryChecking = true;
     }),
     "转入人工处理", "person.crop.circle.badge.exclamationmark", "暂存文书信息不完整；转入异常处理进行人工核对", false,
     StepKind::moveToManualReview},
    {"reindexing", with([](Input &input) { input.isCaseDirectoryChecking = true; }), "案件目录索引中",
     "folder.badge.plus", "正在重新建立案件目录索引；完成前归档按钮保持禁用", false, StepKind::archive},
    {"ownFolderFailedTargetCheck",
     with([](Input &input) {
         input.task.matchBasis = CaseMatchBasis::manualArchiveDirectory;
         input.task.archiveFailureCategory = CaseArchiveFailureCategory::targetSafety;
         // Archiving is refused, yet the button is enabled because it now opens the folder choice.
         // Its help text promises that archiving follows at once after a new choice.
         input.canArchive = false;
     }),
     "重新选择本案目录", "folder.badge.questionmark", "所选本案目录未通过路径安全校验；重新选择本案目录后将立即归档", true,
     StepKind::choosePerCaseDirectory},
    {"ownFolderArchiving",
     with([](Input &input) {
         // A folder chosen for this case uses the same titles for working and retryable states as
         // the root path, but its own help text, since the archive does not go through the case
         // root.
         input.task.matchBasis = CaseMatchBasis::manualArchiveDirectory;
         input.archiveState = CaseArchiveState::working();
     }),
     "正在归档", "folder.badge.plus", "使用您为本案单独选择的目录归档；不依赖或改变全局案件根目录", true, StepKind::archive},
    {"ownFolderRetryable",
     with([](Input &input) {
         input.task.matchBasis = CaseMatchBasis::manualArchiveDirectory;
         input.archiveState = CaseArchiveState::failed(QStringLiteral("x"), true);
     }),
     "重新归档", "folder.badge.plus", "使用您为本案单独选择的目录归档；不依赖或改变全局案件根目录", true, StepKind::archive},
    {"ownFolderWithRootAccessOff",
     with([](Input &input) {
         input.task.matchBasis = CaseMatchBasis::manualArchiveDirectory;
         // The step and title still archive into the chosen folder, but the symbol is the question
         // mark one, so the symbol follows root access here and not the title.
         input.caseDirectoryAccessEnabled = false;
     }),
     "归档到本案目录", "folder.badge.questionmark", "使用您为本案单独选择的目录归档；不依赖或改变全局案件根目录", true,
     StepKind::archive},
    {"rootAccessOff",
     with([](Input &input) {
         // Switched-off access asks for authorisation, whereas the noUniqueFolder row has access
         // but no single match and asks to pick the root again. Both lead to chooseCaseRoot and
         // differ in title, symbol and help.
         input.caseDirectoryAccessEnabled = false;
         input.canArchive = false;
     }),
     "授权案件目录", "folder.badge.questionmark", "选择并授权案件根目录后再归档", true, StepKind::chooseCaseRoot},
    {"targetFailedThroughRoot",
     with([](Input &input) { input.task.archiveFailureCategory = CaseArchiveFailureCategory::targetSafety; }),
     "重选案件根目录", "folder.badge.plus", "原目标未通过路径安全校验；重选案件根目录并重新扫描后再归档", true,
     StepKind::chooseCaseRoot},
    {"noUniqueFolder",
     with([](Input &input) {
         input.hasAuthorizedUniqueArchiveDirectory = false;
         input.canArchive = false;
     }),
     "重选案件根目录", "folder.badge.plus", "当前目录没有形成唯一匹配；可为本案单独选择目录，或重选案件根目录后重试", true,
     StepKind::chooseCaseRoot},
    {"busyDisables", with([](Input &input) { input.isDownloadActive = true; }), "归档到案件目录", "folder.badge.plus",
     "复制到唯一匹配案件目录根层；不覆盖同名不同内容文件", false, StepKind::archive},
};

class ArchiveButtonTest : public testing::TestWithParam<ArchiveRow> {};

// Reads all five results from the same input, so a rule changed in only one of these functions
// shows up as a mismatch.
TEST_P(ArchiveButtonTest, MatchesTable)
{
    const ArchiveRow &row = GetParam();
    EXPECT_EQ(archiveButtonTitle(row.input), QString::fromUtf8(row.title));
    EXPECT_EQ(archiveButtonIcon(row.input), QString::fromUtf8(row.symbol));
    EXPECT_EQ(archiveButtonHelp(row.input), QString::fromUtf8(row.help));
    EXPECT_EQ(archiveButtonEnabled(row.input), row.enabled);
    EXPECT_EQ(DetailActionRules::archiveStep(row.input).kind, row.step);
}

INSTANTIATE_TEST_SUITE_P(Rows, ArchiveButtonTest, testing::ValuesIn(archiveRows),
                         [](const testing::TestParamInfo<ArchiveRow> &info) { return info.param.name; });

// Every button's form: the row of the tables for each state.
struct FormRow {
    const char *name;
    Input input;
    // Position in content.items, counted from zero, with labels included. The second item of an
    // archived bar is therefore its first button.
    int index;
    Item expected;
};

// Font, width and height are neighbouring ints, so their order matters. For example, 13, 0, 36
// gives fontSize 13, minWidth 0 and minHeight 36.
Item expectedButton(Action action, const char *title, const char *symbol, bool prominent, int font, int width,
                    int height, bool enabled, const char *help)
{
    // Sets neither kind nor tone, so both keep the defaults of Item. Labels need them and are
    // checked separately further down.
    return {.action = action,
            .title = QString::fromUtf8(title),
            .symbol = QString::fromUtf8(symbol),
            .prominent = prominent,
            .fontSize = font,
            .minWidth = width,
            .minHeight = height,
            .enabled = enabled,
            .help = QString::fromUtf8(help)};
}

// With titled set, the task has both a document title and a body, and the download button offers
// to make a PDF from the message instead of fetching a file. canDownload is on, so a row that
// expects a disabled download must turn it off. The move button follows other rules: disabled for
// pendingReview, enabled for readyToDownload even while an archive runs, and disabled again while
// this task's own download works.
Input notDownloaded(DeliveryTaskStatus status, bool titled)
{
    Input input;
    input.task = {.id = QUuid::createUuid(), .status = status};
    if (titled) {
        input.task.messageDocumentTitle = QStringLiteral("执行通知书");
        input.task.messageBody = QStringLiteral("正文");
    }
    input.canDownload = true;
    return input;
}

// Syncing counts as store work, so the ignore and folder buttons of this bar are both expected to
// be disabled.
Input busyPreliminary()
{
    Input input = preliminarilyIgnored(false);
    input.isSyncing = true;
    return input;
}

// Sets the loading body and the working download together, so its row checks their joint result:
// the title for running work on a disabled button. The folder is authorised, which puts the PDF
// button at index 1.
Input loadingBody()
{
    Input input = preliminarilyIgnored(true);
    input.messageBodyState = MessageBodyLoadState::Kind::loading;
    input.downloadState = CourtDownloadState::working();
    return input;
}

// The digit in a row name identifies a button, not its index. The PDF button a3 is at index 2
// while the folder button is shown and at 1 without it; d4 is at 2 because no candidate button
// precedes it.
const FormRow formRows[] = {
    {"a1ManualIgnoreBusy", busyPreliminary(), 0,
     expectedButton(Action::manualFinalIgnore, "人工忽略", "eye.slash", false, 13, 0, 36, false,
                    "人工确认该短信无需生成文书后，移入“最终忽略”")},
    {"a2OwnFolderBusy", busyPreliminary(), 1,
     expectedButton(Action::choosePerCaseDirectory, "为本案选择目录", "folder.badge.person.crop", false, 13, 0, 36, false,
                    "明确选择本案实际案件文件夹，作为本次 PDF 归档的独立授权边界")},
    {"a3WithoutFolder", preliminarilyIgnored(false), 2,
     expectedButton(Action::makeArchivePDF, "制作归档 PDF", "doc.badge.arrow.up", true, 14, 170, 36, true,
                    "点击后先选择本案实际案件目录，再继续制作并归档 PDF")},
    {"a3WhileBodyLoads", loadingBody(), 1,
     expectedButton(Action::makeArchivePDF, "正在制作并归档", "doc.badge.arrow.up", true, 14, 170, 36, false,
                    "将当前完整短信正文生成 PDF，并归档到已授权的唯一案件目录")},
    {"a3NotEligible", with([](Input &input) { input.isMessagePDFEligible = false; }, preliminarilyIgnored(true)), 1,
     expectedButton(Action::makeArchivePDF, "制作归档 PDF", "doc.badge.arrow.up", true, 14, 170, 36, false,
                    "将当前完整短信正文生成 PDF，并归档到已授权的唯一案件目录")},
    {"c1BackfillRunning",
     with([](Input &input) {
         input.task.status = DeliveryTaskStatus::completed;
         input.task.archiveAuditComplete = false;
         input.task.pendingArchiveAuditEvents = QList<AuditEvent> {AuditEvent {}};
         // The audit button is alone in this bar, hence index 0. While the work runs it changes
         // its title and is disabled.
         input.archiveState = CaseArchiveState::working();
     }),
     0,
     expectedButton(Action::retryArchiveAudit, "正在补写审计", "list.bullet.clipboard", true, 14, 175, 34, false,
                    "仅补写持久化的审计事件；不会再次归档或复制 PDF")},
    {"c2Rearchiving",
     with([](Input &input) {
         input.task.status = DeliveryTaskStatus::completed;
         input.rearchiveState = CaseArchiveState::working();
         // The enabled state follows canRearchive, so the button stays enabled even though the
         // working state has already changed its title.
         input.canRearchive = true;
     }),
     1,
     expectedButton(Action::chooseRearchiveDirectory, "正在重新归档", "folder.badge.gearshape", false, 14, 205, 36, true,
                    "从本事项受校验的恢复副本归档到新目录；案件状态不变，原目录文件不会删除")},
    {"d1Ignore", downloadedInput(), 0,
     expectedButton(Action::finalIgnore, "忽略", "eye.slash", false, 13, 0, 36, true,
                    "用于已通过其他方式归档或无需继续处理的事项；暂存文书和本地记录不会删除")},
    {"d2CandidatesBusy",
     with([](Input &input) {
         input.hasAuthorizedUniqueArchiveDirectory = false;
         input.caseCandidateCount = 1;
         // Processing disables the candidate button without hiding it, and its title still follows
         // the single candidate.
         input.isProcessing = true;
     }),
     1,
     expectedButton(Action::showCaseCandidates, "确认建议目录", "folder.badge.questionmark", false, 13, 170, 36, false,
                    "核对候选目录并保存本地关联；不会修改案件文件夹名称或内容")},
    {"d3OwnFolder", downloadedInput(), 1,
     expectedButton(Action::choosePerCaseDirectory, "为本案选择目录", "folder.badge.person.crop", false, 13, 170, 36, true,
                    "直接授权并使用本案目录归档，不依赖或改变全局案件根目录")},
    {"d4Archive", downloadedInput(), 2,
     expectedButton(Action::archive, "归档到案件目录", "folder.badge.plus", true, 14, 190, 36, true,
                    "复制到唯一匹配案件目录根层；不覆盖同名不同内容文件")},
    {"e1PendingReviewNeverMoves", notDownloaded(DeliveryTaskStatus::pendingReview, false), 0,
     expectedButton(Action::moveToManualReview, "转入人工处理", "", false, 13, 136, 32, false, "")},
    {"e1ReadyMovesWhileStoreBusy",
     with([](Input &input) { input.isArchiveActive = true; }, notDownloaded(DeliveryTaskStatus::readyToDownload, false)),
     0, expectedButton(Action::moveToManualReview, "转入人工处理", "", false, 13, 136, 32, true, "")},
    {"e1ReadyBlockedByOwnDownload",
     with([](Input &input) { input.downloadState = CourtDownloadState::working(); },
          notDownloaded(DeliveryTaskStatus::readyToDownload, false)),
     0, expectedButton(Action::moveToManualReview, "转入人工处理", "", false, 13, 136, 32, false, "")},
    {"e2Download", notDownloaded(DeliveryTaskStatus::readyToDownload, false), 1,
     expectedButton(Action::download, "立即安全下载", "arrow.down.doc", true, 13, 150, 32, true,
                    "单击后仅下载到应用自有安全暂存区")},
    {"e2Downloading",
     with([](Input &input) { input.downloadState = CourtDownloadState::working(); },
          notDownloaded(DeliveryTaskStatus::readyToDownload, false)),
     1,
     expectedButton(Action::download, "正在安全下载", "arrow.down.doc", true, 13, 150, 32, true,
                    "单击后仅下载到应用自有安全暂存区")},
    {"e2RetryDownload",
     with([](Input &input) { input.downloadState = CourtDownloadState::failed(QStringLiteral("x"), true); },
          notDownloaded(DeliveryTaskStatus::readyToDownload, false)),
     1,
     expectedButton(Action::download, "重新安全下载", "arrow.down.doc", true, 13, 150, 32, true,
                    "单击后仅下载到应用自有安全暂存区")},
    {"e2RenderNotice", notDownloaded(DeliveryTaskStatus::readyToDownload, true), 1,
     expectedButton(Action::download, "生成短信 PDF", "arrow.down.doc", true, 13, 150, 32, true,
                    "单击后把完整短信正文生成 PDF 到应用安全暂存区")},
    {"e2RenderingNotice",
     with([](Input &input) { input.downloadState = CourtDownloadState::working(); },
          notDownloaded(DeliveryTaskStatus::readyToDownload, true)),
     1,
     expectedButton(Action::download, "正在生成 PDF", "arrow.down.doc", true, 13, 150, 32, true,
                    "单击后把完整短信正文生成 PDF 到应用安全暂存区")},
    {"e2RetryRenderNotice",
     with([](Input &input) { input.downloadState = CourtDownloadState::failed(QStringLiteral("x"), true); },
          notDownloaded(DeliveryTaskStatus::readyToDownload, true)),
     1,
     expectedButton(Action::download, "重新生成 PDF", "arrow.down.doc", true, 13, 150, 32, true,
                    "单击后把完整短信正文生成 PDF 到应用安全暂存区")},
    {"e2NotRetryableFailureOffersPlainTitle",
     with(
         [](Input &input) {
             input.downloadState = CourtDownloadState::failed(QStringLiteral("x"), false);
             // A failure that cannot be retried goes back to the plain title instead of the retry
             // one. The button is disabled because canDownload is false.
             input.canDownload = false;
         },
         notDownloaded(DeliveryTaskStatus::readyToDownload, false)),
     1,
     expectedButton(Action::download, "立即安全下载", "arrow.down.doc", true, 13, 150, 32, false,
                    "单击后仅下载到应用自有安全暂存区")},
};

class ButtonFormTest : public testing::TestWithParam<FormRow> {};

TEST_P(ButtonFormTest, MatchesTable)
{
    const FormRow &row = GetParam();
    const Content bar = content(row.input);
    // Must stop the test here: a bar with too few items would otherwise be read past its end in
    // the next line.
    ASSERT_LT(row.index, bar.items.size());
    // The title is added to the output so that a failure tells which button was found at this
    // index.
    EXPECT_EQ(bar.items[row.index], row.expected) << bar.items[row.index].title.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, ButtonFormTest, testing::ValuesIn(formRows),
                         [](const testing::TestParamInfo<FormRow> &info) { return info.param.name; });

// Titles alone cannot tell a label from a button, so kind, symbol and tone are checked here for
// the two states that begin with a label.
TEST(DetailActionBarTest, LabelsOfTheIgnoredAndArchivedStates)
{
    const Content finallyIgnored = content(with([](Input &input) {
        input.task.status = DeliveryTaskStatus::ignored;
        input.task.finalIgnoredAt = QDateTime::currentDateTimeUtc();
    }));
    ASSERT_EQ(finallyIgnored.items.size(), 1);
    EXPECT_EQ(finallyIgnored.items[0].kind, Item::Kind::label);
    EXPECT_EQ(finallyIgnored.items[0].symbol, QStringLiteral("checkmark.shield"));
    EXPECT_EQ(finallyIgnored.items[0].tone, Tone::secondary);

    // The audit fields stay at their defaults, which keeps the label as the first item; an
    // incomplete audit with a waiting event would put a button there.
    const Content archived = content(with([](Input &input) { input.task.status = DeliveryTaskStatus::completed; }));
    EXPECT_EQ(archived.items[0].kind, Item::Kind::label);
    EXPECT_EQ(archived.items[0].symbol, QStringLiteral("folder.fill.badge.checkmark"));
    EXPECT_EQ(archived.items[0].tone, Tone::positive);
}

// The hint appears for an ignored message only while no unique folder is authorised, and a message
// about the last action takes its place. EXPECT_FALSE checks that there is no line at all, which
// differs from an empty one.
TEST(DetailActionBarTest, TheMessageReplacesTheHintOfAnIgnoredMessage)
{
    const QString hint =
        QStringLiteral("当前事项尚无已授权的唯一归档目录；点击“制作归档 PDF”将先让您选择本案实际目录。");
    EXPECT_EQ(messageLine(preliminarilyIgnored(false)), hint);
    EXPECT_FALSE(messageLine(preliminarilyIgnored(true)));
    EXPECT_FALSE(messageLine(downloadedInput()));
    Input withMessage = preliminarilyIgnored(false);
    withMessage.archiveActionMessage = QStringLiteral("已选择本案目录");
    EXPECT_EQ(messageLine(withMessage), QStringLiteral("已选择本案目录"));
}

} // namespace
