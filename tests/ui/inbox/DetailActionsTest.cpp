/*
 * Clicks real buttons on the detail page's action bar, then checks the stored task, the sentence
 * on the page and the files on disk. The fixture gives the bar a folder panel of its own, which
 * records the request and answers at once with panelAnswer, so a test sets that answer before the
 * click. Archiving and ignoring may finish after the click returns, hence the waits with qWaitFor.
 * The last test holds the panel's callback back and calls it once the view is gone.
 */
#include "common/TestSupport.h"
#include "ui/common/UiStoreFixture.h"
#include "ui/design/AppButton.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/inbox/DeliveryDetailView.h"
#include "ui/inbox/DetailActionBar.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using DetailActionBarRules::Action;

// The detail of the fixture's downloaded task (two staged PDFs) with its action bar, whose folder
// panel the test answers.
class DetailActionsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        view = new DeliveryDetailView(fixture.store(), metrics, InboxScope::all);
        bar = DetailActionBar::install(*view, [this](QWidget *, const FolderPanelRequest &request,
                                                     std::function<void(std::optional<QString>)> done) {
            panelRequests.append(request);
            // The answer arrives inside the click itself, so panelAnswer must be set before press
            // is called; left unset, it means a cancelled panel.
            done(panelAnswer);
        });
        view->resize(1100, 800);
        view->showTask(*fixture.store().task(fixture.tasks().downloaded));
        view->show();
        QCoreApplication::processEvents();
    }

    // A test may already have deleted the view; the QPointer is then null, and deleting null does
    // nothing.
    void TearDown() override { delete view; }

    // A failed ASSERT returns from this helper alone, so the calling test still goes on to its own
    // checks.
    void press(Action action)
    {
        AppButton *button = bar->button(action);
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    DeliveryTask task() const { return *fixture.store().task(fixture.tasks().downloaded); }
    QString shownMessage() const { return bar->findChild<QLabel *>(QStringLiteral("detailActionMessage"))->text(); }

    // TearDown deletes the view before these members are destroyed, so the store and metrics it
    // was built with outlive it.
    UiStoreFixture fixture;
    LayoutMetricsSource metrics;
    QPointer<DeliveryDetailView> view;
    DetailActionBar *bar = nullptr;
    QList<FolderPanelRequest> panelRequests;
    std::optional<QString> panelAnswer;
};

TEST_F(DetailActionsTest, FolderChosenInThePanelIsArchivedInto)
{
    const QString folder = fixture.folder() + QStringLiteral("/本案目录");
    ASSERT_TRUE(QDir().mkpath(folder));
    panelAnswer = folder;
    press(Action::choosePerCaseDirectory);
    ASSERT_EQ(panelRequests.size(), 1);
    EXPECT_EQ(panelRequests.first().title, QStringLiteral("为本案选择案件目录"));
    EXPECT_EQ(panelRequests.first().prompt, QStringLiteral("选择并归档"));

    // The status is awaited first, because the files are looked for below without a wait of their
    // own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return task().status == DeliveryTaskStatus::completed; }, fileWorkMilliseconds));
    EXPECT_EQ(task().matchBasis, CaseMatchBasis::manualArchiveDirectory);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/起诉状副本.pdf")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/应诉通知书.pdf")));
    EXPECT_FALSE(view->archiveActionMessage()); // a per-case folder archives with no sentence on success
}

TEST_F(DetailActionsTest, CancelledPanelChangesNothing)
{
    const DeliveryTask before = task();
    // An older sentence is put in place first, so that a cancel which cleared or replaced it would
    // show up.
    view->setArchiveActionMessage(before.id, QStringLiteral("上一次的结果"));
    press(Action::choosePerCaseDirectory);
    ASSERT_EQ(panelRequests.size(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(task(), before);
    EXPECT_EQ(view->archiveActionMessage(), QStringLiteral("上一次的结果"));
}

TEST_F(DetailActionsTest, SymlinkedFolderIsRefusedWithTheStoresSentence)
{
    const QString target = fixture.folder() + QStringLiteral("/真实目录");
    ASSERT_TRUE(QDir().mkpath(target));
    const QString link = fixture.folder() + QStringLiteral("/链接目录");
    ASSERT_TRUE(QFile::link(target, link));
    panelAnswer = link;
    const DeliveryTask before = task();
    press(Action::choosePerCaseDirectory);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->archiveActionMessage().has_value(); }, fileWorkMilliseconds));
    EXPECT_EQ(view->archiveActionMessage(), QStringLiteral("所选文件夹不存在、不是目录或无法访问；请重新选择本案目录。"));
    EXPECT_EQ(shownMessage(), *view->archiveActionMessage());
    EXPECT_EQ(task().status, DeliveryTaskStatus::downloaded);
    EXPECT_EQ(task().matchedCasePath, before.matchedCasePath);
    // The link leads to this folder, so finding it empty shows that nothing was copied through the
    // link.
    EXPECT_TRUE(QDir(target).isEmpty());
}

TEST_F(DetailActionsTest, IgnoringADownloadedTaskSaysWhatIsKept)
{
    press(Action::finalIgnore);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->archiveActionMessage().has_value(); }, fileWorkMilliseconds));
    EXPECT_EQ(view->archiveActionMessage(), QStringLiteral("已移入“最终忽略”；暂存文书和本地记录仍保留。"));
    EXPECT_TRUE(task().isFinallyIgnored());
    EXPECT_EQ(bar->content().group, DetailActionBarRules::Group::finallyIgnored);
}

TEST_F(DetailActionsTest, AnOutcomeArrivingAfterAnotherTaskIsShownIsDropped)
{
    press(Action::finalIgnore);
    // Switches tasks without waiting for the ignore to finish: the store must still record it, but
    // its sentence belongs to a task no longer shown.
    view->showTask(*fixture.store().task(fixture.tasks().readyToDownload));
    EXPECT_TRUE(QTest::qWaitFor([&] { return task().isFinallyIgnored(); }, fileWorkMilliseconds));
    // The stored change can be visible before the view hears of it; one more round of events lets
    // a late sentence arrive.
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->archiveActionMessage());
    EXPECT_EQ(bar->content().group, DetailActionBarRules::Group::notDownloaded);
}

TEST_F(DetailActionsTest, ViewClosedWhileThePanelIsOpenStartsNothing)
{
    std::function<void(std::optional<QString>)> pending;
    delete view;
    view = new DeliveryDetailView(fixture.store(), metrics, InboxScope::all);
    bar = DetailActionBar::install(*view, [&pending](QWidget *, const FolderPanelRequest &,
                                                     std::function<void(std::optional<QString>)> done) {
        pending = std::move(done);
    });
    view->showTask(task());
    view->show();
    press(Action::choosePerCaseDirectory);
    ASSERT_TRUE(pending);
    delete view;
    const QString folder = fixture.folder() + QStringLiteral("/迟到的目录");
    // The folder really exists, so a missing directory cannot be the reason why the late answer
    // changes nothing.
    ASSERT_TRUE(QDir().mkpath(folder));
    pending(folder);
    QCoreApplication::processEvents();
    EXPECT_EQ(task().status, DeliveryTaskStatus::downloaded);
    EXPECT_NE(task().matchedCasePath, folder);
}

} // namespace
