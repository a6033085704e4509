/*
 * Drives the whole calendar page as a user would, with mouse clicks and typed searches, and reads
 * the result back from widgets found by object name. Each test first makes a store, then the view
 * on it, and then acts. An account request stays open until the test answers the prompt, which
 * lets a test look at the page halfway through connecting. Work that goes through the server or
 * the event loop is awaited with waitUntil or settle before the checks, while search and folding
 * are checked straight after the input.
 */
#include "CalendarStoreFixture.h"
#include "HearingTaskBuilder.h"

#include "common/TestSupport.h"
#include "ui/calendar/HearingCalendarView.h"
#include "ui/calendar/HearingHistoryToggle.h"
#include "ui/calendar/HearingScheduleModel.h"
#include "ui/design/AppButton.h"
#include "ui/design/AppLabel.h"
#include "ui/design/AppSearchField.h"
#include "ui/design/TagLabel.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListView>
#include <QTest>

namespace {

class HearingCalendarViewTest : public CalendarStoreFixture
{
protected:
    // The search goes through all descendants of the view, so a test needs only the object name
    // and not the layout. A name that is missing, or belongs to a widget of another type, is
    // reported with the name itself.
    template<typename T = QWidget>
    T *child(const char *name) const
    {
        T *found = view->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // A simulated mouse press and release rather than a direct call of the slot, so a disabled
    // button ignores it just as it would ignore the user.
    void click(const char *name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }

    QString connectionStateWord() const { return child<TagLabel>("calendarConnectionState")->text(); }

    int rows(const char *listName) const
    {
        // The cast holds only while each list has a HearingScheduleModel set on it directly; a
        // proxy model in between would break it. Counting items() instead of rowCount() leaves out
        // the header row.
        const auto *model = static_cast<const HearingScheduleModel *>(child<QListView>(listName)->model());
        return int(model->items().size());
    }

    // Lets the page's queued refresh run.
    static void settle() { QTest::qWait(1); }

    // A completed case whose folder holds its summons, not yet scanned.
    DeliveryTask archivedCase(const QString &caseNumber) const
    {
        // No start time is given, because the summons that would carry it is dropped again below.
        // What a test later sees of the hearing therefore has to come from the file that
        // writeSummons puts in the folder.
        DeliveryTask task = HearingTaskBuilder{.caseNumber = caseNumber,
                                               .receivedAt = HearingTaskBuilder::beijing(2024, 2, 20, 8)}
                                .task();
        // Both lists become absent rather than empty. An empty summons list stands for documents
        // that were read and held none, whereas an absent one marks the case as still to be read
        // by the scan.
        task.summons.reset();
        task.hearingCalendarRecords.reset();
        task.documents = {writeSummons(caseNumber)};
        return task;
    }
};

TEST_F(HearingCalendarViewTest, ConnectingFromTheCardWritesNothingUntilTheAccountIsGiven)
{
    makeStore({});
    makeView();
    EXPECT_EQ(connectionStateWord(), QStringLiteral("未检查"));
    EXPECT_EQ(child<QPushButton>("calendarConnectionButton")->text(), QStringLiteral("连接日历"));

    click("calendarConnectionButton");
    settle();
    // The click must have led to a prompt, or the checks of the halfway state below would mean
    // nothing, so this one ends the test on failure.
    ASSERT_EQ(prompt->promptCount(), 1);
    EXPECT_EQ(connectionStateWord(), QStringLiteral("检查中"));
    EXPECT_TRUE(child("calendarConnectionSpinner")->isVisible());
    EXPECT_FALSE(child("calendarConnectionButton")->isVisible());
    // The empty page has its own connection button. It keeps its title during the check and is
    // only disabled, unlike the card's button, which gives way to the spinner.
    EXPECT_EQ(child<QPushButton>("emptyPageConnectionButton")->text(), QStringLiteral("连接日历"));
    EXPECT_FALSE(child("emptyPageConnectionButton")->isEnabled());

    // While the account dialog is open, neither scan button can ask for the account a second time.
    click("scanArchivedSummonsButton");
    click("emptyPageScanButton");
    settle();
    EXPECT_EQ(prompt->promptCount(), 1);
    // With the prompt unanswered nothing may have reached the server, neither a calendar nor an
    // event.
    EXPECT_TRUE(server.collections().isEmpty());
    EXPECT_TRUE(calendarEvents().isEmpty());

    prompt->answer(account());
    // Checking the account takes requests to the server, so the state changes some time after the
    // answer and has to be awaited.
    ASSERT_TRUE(waitUntil([this] { return connectionStateWord() == QStringLiteral("已连接"); }));
    EXPECT_EQ(child<QPushButton>("calendarConnectionButton")->text(), QStringLiteral("重新检查"));
    EXPECT_TRUE(child("scanArchivedSummonsButton")->isEnabled());
    // Connecting alone creates no event; there is no hearing in this store to write.
    EXPECT_TRUE(calendarEvents().isEmpty());
    EXPECT_EQ(view->guidanceSheet(), nullptr);

    // The account is a CalDAV server on this machine, not iCloud: no text on the screen says iCloud or Apple.
    settle();
    QStringList shown;
    // findChildren also returns hidden widgets, so texts that are not showing at this moment are
    // checked as well.
    for (const QLabel *label : view->findChildren<QLabel *>())
        shown.append(label->text());
    for (const QAbstractButton *button : view->findChildren<QAbstractButton *>())
        shown.append(button->text());
    for (const QString &text : std::as_const(shown)) {
        EXPECT_FALSE(text.contains(QStringLiteral("iCloud"), Qt::CaseInsensitive)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Apple"), Qt::CaseInsensitive)) << text.toStdString();
    }
    // This proves that the texts were really gathered and that the card names the account by its
    // host. Without it the loop above would also pass on an empty list.
    EXPECT_TRUE(shown.contains(QStringLiteral("127.0.0.1“开庭”日历"))) << shown.join(QLatin1Char('|')).toStdString();
}

TEST_F(HearingCalendarViewTest, ARefusalOpensTheGuidanceWhoseButtonAsksForTheAccountAgain)
{
    makeStore({});
    makeView();
    click("calendarConnectionButton");
    // No account means that the user declined. The page treats this as missing authorisation,
    // hence the changed word and button title below.
    prompt->answer(std::nullopt);
    ASSERT_TRUE(waitUntil([this] { return view->guidanceSheet() != nullptr; }));
    settle();
    EXPECT_EQ(connectionStateWord(), QStringLiteral("需授权"));
    EXPECT_EQ(child<QPushButton>("calendarConnectionButton")->text(), QStringLiteral("查看授权"));

    view->guidanceSheet()->openSystemSettings();
    // Both conditions are needed: the count of 2 shows that a second prompt began, and isOpen that
    // it is now waiting. An answer given before a prompt waits would be lost on it, since the
    // prompt listens only for the next signal.
    ASSERT_TRUE(waitUntil([this] { return prompt->promptCount() == 2 && prompt->isOpen(); }));
    prompt->answer(account());
    ASSERT_TRUE(waitUntil([this] { return connectionStateWord() == QStringLiteral("已连接"); }));
    // Connected: the guidance has done its work and closes.
    EXPECT_TRUE(waitUntil([this] { return view->guidanceSheet() == nullptr; }));
}

TEST_F(HearingCalendarViewTest, RecheckAsksTheServerAndNoticesAChangedPassword)
{
    makeStore({});
    makeView();
    click("calendarConnectionButton");
    prompt->answer(account());
    ASSERT_TRUE(waitUntil([this] { return connectionStateWord() == QStringLiteral("已连接"); }));

    click("calendarConnectionButton"); // "重新检查" while the account still works
    // The card's button is hidden while a check runs, so its being visible is taken as the end of
    // the recheck. The state word is then compared on its own.
    ASSERT_TRUE(waitUntil([this] { return child("calendarConnectionButton")->isVisible(); }));
    EXPECT_EQ(connectionStateWord(), QStringLiteral("已连接"));

    // The account stored on this side keeps the old password, so the next check is refused by the
    // server.
    server.setPassword(QStringLiteral("changed"));
    click("calendarConnectionButton");
    // Access withdrawn on the server: the card asks for authorisation and the guidance opens by itself.
    ASSERT_TRUE(waitUntil([this] { return view->guidanceSheet() != nullptr; }));
    settle();
    EXPECT_EQ(connectionStateWord(), QStringLiteral("需授权"));
    // The one prompt is that of the first connection. A refused password opens the guidance and
    // does not ask for the account by itself.
    EXPECT_EQ(prompt->promptCount(), 1);
}

TEST_F(HearingCalendarViewTest, AScanOfAnArchivedSummonsShowsTheNewHearingInTheListAndItsDetail)
{
    const QString caseNumber = QStringLiteral("（2024）京0105民初4321号");
    makeStore({archivedCase(caseNumber)});
    makeView();
    EXPECT_TRUE(child("hearingCalendarEmptyPage")->isVisible());

    // Without access the scan first asks for the account.
    click("scanArchivedSummonsButton");
    ASSERT_TRUE(waitUntil([this] { return prompt->isOpen(); }));
    prompt->answer(account());
    // The summary has no value until a scan has finished, which makes it the sign to wait for. The
    // scan continues from the same click once the account is given; the test does not click again.
    ASSERT_TRUE(waitUntil([this] { return store->lastArchivedSummonsScanSummary().has_value(); }));
    settle();

    EXPECT_EQ(calendarEvents().size(), 1);
    EXPECT_FALSE(child("hearingCalendarEmptyPage")->isVisible());
    // A hearing in 2024 is history, which opens by itself when nothing is upcoming.
    EXPECT_EQ(rows("historyHearingList"), 1);
    EXPECT_TRUE(child<QListView>("historyHearingList")->isVisible());
    EXPECT_EQ(child<HearingHistoryToggle>("hearingHistoryToggle")->content().accessibleValue, QStringLiteral("已展开"));
    // No row was clicked, so the detail pane shows that the page selected the new hearing by
    // itself. The number and date match the summons.
    EXPECT_EQ(child<AppLabel>("hearingDetailCaseNumber")->text(), caseNumber);
    EXPECT_EQ(child<AppLabel>("hearingDetailDate")->text(), QStringLiteral("2024年3月5日 星期二 14:30"));
    EXPECT_TRUE(child<QLabel>("archivedSummonsScanTitle")->isVisible());
    EXPECT_EQ(child<QLabel>("archivedSummonsScanTitle")->text(), QStringLiteral("历史传票扫描结果"));
}

TEST_F(HearingCalendarViewTest, AScanUnderASearchNeverSelectsTheHearingTheSearchHides)
{
    // This hearing starts three days from the real present, so it stays upcoming whenever the test
    // runs. It already has its summons and record, which leaves the archived case as the only one
    // to scan.
    const DeliveryTask listed = HearingTaskBuilder{.caseNumber = QStringLiteral("（2024）京0105民初1号"),
                                                   .startAt = QDateTime::currentDateTimeUtc().addDays(3),
                                                   .receivedAt = HearingTaskBuilder::beijing(2024, 1, 1, 8)}
                                    .task();
    makeStore({listed, archivedCase(QStringLiteral("（2024）京0105民初4321号"))});
    makeView();
    // The text has to tell the two numbers apart: "民初1号" is part of "（2024）京0105民初1号" but not of
    // "（2024）京0105民初4321号".
    child<AppSearchField>("hearingSearchField")->setText(QStringLiteral("民初1号"));
    const std::optional<QString> visible = view->selectedItemID();
    ASSERT_TRUE(visible.has_value());

    click("scanArchivedSummonsButton");
    ASSERT_TRUE(waitUntil([this] { return prompt->isOpen(); }));
    prompt->answer(account());
    ASSERT_TRUE(waitUntil([this] { return store->lastArchivedSummonsScanSummary().has_value(); }));
    settle();

    // The hidden hearing was still written to the calendar. The search limits what is listed and
    // selected, not what is scanned.
    EXPECT_EQ(calendarEvents().size(), 1);
    EXPECT_EQ(view->selectedItemID(), visible);
    EXPECT_TRUE(child("hearingDetailPane")->isVisible());
    EXPECT_FALSE(child("hearingSearchEmptyState")->isVisible());
}

TEST_F(HearingCalendarViewTest, SearchSelectionHistoryAndTheCalendarApplication)
{
    // Both hearings are placed relative to one reading of the clock, two days ahead and nine days
    // back, so that one is upcoming and the other history on any day. The year in the case numbers
    // is only text.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    makeStore({HearingTaskBuilder{.caseNumber = QStringLiteral("（2024）京0105民初11号"), .startAt = now.addDays(2),
                                  .receivedAt = now.addDays(-3)}
                   .task(),
               HearingTaskBuilder{.caseNumber = QStringLiteral("（2024）京0105民初22号"), .startAt = now.addDays(-9),
                                  .receivedAt = now.addDays(-30)}
                   .task()});
    makeView();
    EXPECT_EQ(rows("upcomingHearingList"), 1);
    EXPECT_EQ(rows("historyHearingList"), 1);
    // The pointer is kept through all the searches below, so the toggle has to remain the same
    // widget while the lists change.
    auto *toggle = child<HearingHistoryToggle>("hearingHistoryToggle");
    EXPECT_EQ(toggle->content().accessibleValue, QStringLiteral("已收起"));
    EXPECT_EQ(child<AppLabel>("hearingDetailCaseNumber")->text(), QStringLiteral("（2024）京0105民初11号"));

    // A search matching only the past hearing opens the history and selects it.
    auto *search = child<AppSearchField>("hearingSearchField");
    search->setText(QStringLiteral("民初22"));
    EXPECT_EQ(toggle->content().accessibleValue, QStringLiteral("已展开"));
    EXPECT_EQ(child<AppLabel>("hearingDetailCaseNumber")->text(), QStringLiteral("（2024）京0105民初22号"));
    // The user can fold the history even while the search has opened it, and this choice is what
    // must survive the next two searches.
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(toggle->content().accessibleValue, QStringLiteral("已收起"));

    // Nothing matches: no selection, the search-empty state beside the no-match note.
    search->setText(QStringLiteral("沪01"));
    EXPECT_EQ(view->selectedItemID(), std::nullopt);
    EXPECT_TRUE(child("hearingSearchEmptyState")->isVisible());
    EXPECT_TRUE(child("hearingListNoMatch")->isVisible());

    // Cleared: the first listed hearing again, the history as the user left it.
    search->setText({});
    EXPECT_EQ(child<AppLabel>("hearingDetailCaseNumber")->text(), QStringLiteral("（2024）京0105民初11号"));
    EXPECT_EQ(toggle->content().accessibleValue, QStringLiteral("已收起"));

    // The desktop's handler is looked up off the main thread; the window goes on meanwhile.
    click("openCalendarButton");
    click("openCalendarFromDetailButton");
    EXPECT_TRUE(waitUntil([this] { return openedCalendarApplications.size() == 2; }));
}

} // namespace
