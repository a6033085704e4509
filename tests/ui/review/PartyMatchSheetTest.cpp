/*
 * Drives the real party match sheet with clicks and key presses over a store that has scanned real
 * folders. The fixture sets up a tie between two candidates, and each test then settles it, fails
 * to settle it or leaves the sheet. A sheet that succeeds or is dismissed deletes itself, which
 * the tests see as their QPointer turning null; one that stays open is deleted by the test.
 * Resolved tasks reach the fixture through the callback, so an empty list proves that no result
 * was reported. Matching ends asynchronously, so outcomes are checked after waiting on the event
 * loop.
 */
#include "ReviewStoreFolders.h"
#include "common/AwaitTask.h"
#include "common/TestSupport.h"
#include "ui/design/AppButton.h"
#include "ui/review/PartyMatchSheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>

namespace {

// The two folder names below are built from this string, so it has to be defined before them.
const QString caseNumber = QStringLiteral("（2024）京0105民初101号");
const QString zhangFolder = caseNumber + QStringLiteral(" 张三");
const QString wangFolder = caseNumber + QStringLiteral(" 王五");

// A real case root holding two folders of the task's case number, told apart only by their party.
class PartyMatchSheetTest : public testing::Test
{
protected:
    // The folders must exist before the root is chosen, since that scan is what finds them. The
    // task is in the store from the start, and the scan is awaited so that no test opens a sheet
    // on a half-built index. The final assertion guards the premise of the tie: with one candidate
    // the tests would pass or fail for other reasons.
    void SetUp() override
    {
        zhangPath = folders.addCaseFolder(zhangFolder);
        wangPath = folders.addCaseFolder(wangFolder);
        task.caseNumber = caseNumber;
        task.originalURL = courtLink();
        store = folders.makeStore({task});
        awaitTask(store->chooseCaseRoot(folders.caseRoot(), true));
        ASSERT_EQ(store->caseCandidates(*store->task(task.id)).size(), 2);
    }

    // The sheet keeps using the store and the callback captures the fixture, so neither may go
    // away while a sheet is open. Hold the result in a QPointer, because the sheet can delete
    // itself.
    PartyMatchSheet *openSheet()
    {
        auto *sheet = new PartyMatchSheet(*store, task.id, [this](const DeliveryTask &resolved) {
            resolvedTasks.append(resolved);
        });
        sheet->show();
        return sheet;
    }

    // Finds a button by object name, which ties the tests to the names set in the sheet; the
    // result is null when no such button exists.
    static AppButton *button(QWidget *sheet, const char *name)
    {
        return sheet->findChild<AppButton *>(QString::fromLatin1(name));
    }

    // Members are destroyed in reverse order, so the store goes before the folders it was made
    // from.
    ReviewStoreFolders folders;
    QString zhangPath;
    QString wangPath;
    DeliveryTask task = reviewTask(1);
    std::unique_ptr<DeliveryStore> store;
    QList<DeliveryTask> resolvedTasks;
};

TEST_F(PartyMatchSheetTest, ChoosingACandidateBindsItAndTheNextLaunchRemembersIt)
{
    QPointer<PartyMatchSheet> sheet = openSheet();
    EXPECT_EQ(sheet->partyInput(), QString());
    EXPECT_FALSE(button(sheet, "startMatching")->isEnabled());
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("candidateCount"))->text(), QStringLiteral("2 项"));
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("partyMatchSubtitle"))->text(), caseNumber);

    const QList<AppButton *> choices = sheet->findChildren<AppButton *>(QStringLiteral("selectCandidate"));
    ASSERT_EQ(choices.size(), 2);
    // The rows follow the store's candidate order; pick the one for 王五.
    const QList<CaseCandidate> candidates = store->caseCandidates(*store->task(task.id));
    // SetUp has asserted two candidates, so if the first is not the wanted one it is the second.
    const int wang = candidates[0].path == wangPath ? 0 : 1;
    QTest::mouseClick(choices[wang], Qt::LeftButton);
    // The lambda reads the QPointer by reference, so the wait ends as soon as the sheet has been
    // deleted.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet; }, fileWorkMilliseconds));

    ASSERT_EQ(resolvedTasks.size(), 1);
    EXPECT_EQ(resolvedTasks.first().matchedCasePath, wangPath);
    EXPECT_EQ(resolvedTasks.first().matchBasis, CaseMatchBasis::manualSelection);

    // Reading through a second store keeps these checks from passing on what the first one merely
    // holds in memory.
    const auto restarted = folders.restartedStore();
    const std::optional<DeliveryTask> reloaded = restarted->task(task.id);
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(reloaded->matchedCasePath, wangPath);
    // Path and confirmation must hold for the same candidate; a confirmed flag on the other folder
    // would not count.
    bool remembered = false;
    for (const CaseCandidate &candidate : restarted->caseCandidates())
        remembered |= candidate.path == wangPath && candidate.isUserConfirmed;
    EXPECT_TRUE(remembered);
}

TEST_F(PartyMatchSheetTest, TypedPartiesSettleTheMatchAndCloseTheSheet)
{
    QPointer<PartyMatchSheet> sheet = openSheet();
    auto *field = sheet->findChild<QLineEdit *>(QStringLiteral("partyInput"));
    // This name occurs in just one of the two folder names, so it breaks the tie without a manual
    // choice.
    field->setText(QStringLiteral("张三"));
    ASSERT_TRUE(button(sheet, "startMatching")->isEnabled());
    QTest::mouseClick(button(sheet, "startMatching"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet; }, fileWorkMilliseconds));
    ASSERT_EQ(resolvedTasks.size(), 1);
    EXPECT_EQ(resolvedTasks.first().matchedCasePath, zhangPath);
}

TEST_F(PartyMatchSheetTest, UnknownPartyKeepsTheTiedCandidatesWithTheHint)
{
    QPointer<PartyMatchSheet> sheet = openSheet();
    auto *field = sheet->findChild<QLineEdit *>(QStringLiteral("partyInput"));
    field->setText(QStringLiteral("赵六"));
    // Return again while the store works on the first, however soon that ends: ignored while matching runs.
    bool pressedAgain = false;
    // The second Return is sent from within the store's change signal, the moment when matching is
    // sure to be under way. Naming the sheet as context drops the connection if the sheet is
    // destroyed first.
    const QMetaObject::Connection pressing = QObject::connect(store.get(), &DeliveryStore::changed, sheet.data(), [&] {
        // The flag is set before the key press, so a change signal raised by that press cannot
        // send another one.
        if (std::exchange(pressedAgain, true))
            return;
        EXPECT_TRUE(sheet->isWorking());
        QTest::keyClick(field, Qt::Key_Return);
    });
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet->isWorking(); }, fileWorkMilliseconds));
    // The handler captures locals of this test by reference, so it is disconnected before they go
    // out of scope.
    QObject::disconnect(pressing);
    EXPECT_TRUE(pressedAgain);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->message());
    EXPECT_EQ(sheet->message(), QStringLiteral("已找到候选目录；请核对后点击“选择并记住”。"));
    EXPECT_EQ(sheet->findChildren<AppButton *>(QStringLiteral("selectCandidate")).size(), 2);
    EXPECT_TRUE(resolvedTasks.isEmpty());
    // The typed name stays in the field, so the user can correct it instead of starting over.
    EXPECT_EQ(field->text(), QStringLiteral("赵六"));
    EXPECT_TRUE(button(sheet, "startMatching")->isEnabled());
    // Nothing has closed this sheet, so it is deleted here while the store still exists.
    delete sheet;
}

TEST_F(PartyMatchSheetTest, BlankInputDisablesTheButtonButReturnAsksTheStore)
{
    QPointer<PartyMatchSheet> sheet = openSheet();
    auto *field = sheet->findChild<QLineEdit *>(QStringLiteral("partyInput"));
    QTest::keyClicks(field, QStringLiteral("   "));
    EXPECT_FALSE(button(sheet, "startMatching")->isEnabled());
    // Return does not go through the disabled button, so the request is made and its refusal
    // becomes the visible message.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet->isWorking(); }, fileWorkMilliseconds));
    EXPECT_EQ(sheet->message(), QStringLiteral("请输入完整的当事人姓名或单位名称，多个名称可用顿号分隔。"));
    delete sheet;
}

TEST_F(PartyMatchSheetTest, PrefillsNamesAndEscapeClosesWithoutAResult)
{
    DeliveryTask named = *store->task(task.id);
    named.partyNames = QStringList {QStringLiteral("张三"), QStringLiteral("李四")};
    // A separate store holds a copy of the task with names, since the fixture's own task has none
    // to prefill.
    auto other = folders.makeStore({named});
    QPointer<PartyMatchSheet> sheet =
        new PartyMatchSheet(*other, named.id, [this](const DeliveryTask &resolved) { resolvedTasks.append(resolved); });
    sheet->show();
    EXPECT_EQ(sheet->partyInput(), QStringLiteral("张三、李四"));
    QTest::keyClick(sheet, Qt::Key_Escape);
    // Closing involves no matching, so the default timeout is used instead of the longer one for
    // file work.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet; }));
    EXPECT_TRUE(resolvedTasks.isEmpty());
}

TEST_F(PartyMatchSheetTest, ATaskThatLeftTheStoreLeavesTheSheetUsable)
{
    QPointer<PartyMatchSheet> sheet =
        new PartyMatchSheet(*store, QUuid::createUuid(), [this](const DeliveryTask &resolved) {
            resolvedTasks.append(resolved);
        });
    sheet->show();
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("partyMatchSubtitle"))->text(),
              QStringLiteral("当前短信未识别到案号"));
    // Visibility is asked relative to the sheet, so the answer does not depend on whether the
    // window itself is on screen.
    EXPECT_FALSE(sheet->findChild<QWidget *>(QStringLiteral("candidateSection"))->isVisibleTo(sheet));
    sheet->findChild<QLineEdit *>(QStringLiteral("partyInput"))->setText(QStringLiteral("张三"));
    sheet->startMatching();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet->isWorking(); }, fileWorkMilliseconds));
    EXPECT_EQ(sheet->message(), QStringLiteral("该事项已变化或不支持此操作，请刷新后重试。"));
    delete sheet;
}

} // namespace
