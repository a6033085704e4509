/*
 * Drives the application's main window the way a user would and checks the outcome in the window,
 * in the case folders and on the calendar server. The fixture owns the EndToEndParts; a test
 * builds a MainWindowSession on a store made from them, chooses the case root, connects what it
 * needs, starts a run or pastes a message, and waits for the result by polling with a time limit.
 * Helpers that use ASSERT only leave themselves, so a test asks HasFatalFailure() after them
 * before going on. Sessions live in the test body and so end before the parts they use.
 */
#include "EndToEndParts.h"
#include "MainWindowSession.h"

#include "app/MainWindow.h"
#include "app/RootView.h"
#include "common/HeldLocalStores.h"
#include "common/TestMount.h"
#include "common/TestSupport.h"
#include "intake/SQLiteMessagesDataSource.h"
#include "model/JsonWriter.h"
#include "store/DeliveryStore.h"
#include "ui/design/TagLabel.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

// A task prints as the JSON the task file holds, so a difference after a restart can be read.
void PrintTo(const DeliveryTask &task, std::ostream *stream)
{
    *stream << JsonWriter::object(task, &DeliveryTask::writeJson, JsonWriter::Layout::compact).toStdString();
}

namespace {

// The longer limit is for work such as indexing, downloading and filing; the shorter one is for
// the window's own reactions.
constexpr int runTimeout = 90000;
constexpr int screenTimeout = 20000;

QString labelText(MainWindowSession &session, const QString &objectName)
{
    return session.ui().text(objectName);
}

// Null while the table is not found, so a caller either checks it or first waits for a row with
// waitForRecentRow().
QAbstractItemView *recentTable(MainWindowSession &session)
{
    return session.ui().find<QAbstractItemView>(QStringLiteral("recentDeliveriesTable"));
}

// Waits until the dashboard's recent table shows the case with this status; its row, or -1.
int waitForRecentRow(MainWindowSession &session, const QString &caseNumber, const QString &status, int timeout)
{
    // The table is looked up afresh in each poll, so no pointer is kept across a change of screen.
    // The status is compared with the end of the first column's text, which may hold more before
    // it.
    int row = -1;
    WindowDriver::waitUntil(
        [&] {
            QAbstractItemView *table = recentTable(session);
            if (!table)
                return false;
            row = WindowDriver::rowContaining(table, caseNumber);
            return row >= 0 && table->model()->index(row, 0).data().toString().endsWith(status);
        },
        timeout);
    QAbstractItemView *table = recentTable(session);
    // The row is checked again because a timeout can leave it set: a case found in row 0 with
    // another status gives row 0 from the search, but -1 from here.
    return table && row >= 0 && table->model()->index(row, 0).data().toString().endsWith(status) ? row : -1;
}

QString describe(const QString &name, const ServiceConnectionState &state)
{
    // The three values are put in by one arg() call, so a "%1" inside a detail text is not
    // replaced in turn.
    return QStringLiteral("%1 %2 %3").arg(name, QString::number(int(state.kind)), state.detail);
}

// The store's published state, for a failure message.
std::string storeReport(const DeliveryStore &store)
{
    QStringList lines{
        describe(QStringLiteral("messages"), store.messagesConnectionState()),
        describe(QStringLiteral("case root"), store.caseDirectoryConnectionState()),
        describe(QStringLiteral("calendar"), store.calendarConnectionState()),
        QStringLiteral("sync %1 %2").arg(QString::number(int(store.syncState().kind)), store.syncState().detail),
    };
    for (const DeliveryTask &task : store.tasks())
        lines.append(QStringLiteral("task %1 %2 %3")
                         .arg(task.caseNumber.value_or(QString()), rawValue(task.status), task.auditNote));
    return lines.join(QLatin1Char('\n')).toStdString();
}

// The word of a settings connection row's badge ("可用", "异常", …), empty when the row is not shown.
QString badgeWord(MainWindowSession &session, const QString &row)
{
    // The key names the widgets of a row: "calendar" leads to "calendarBadge" here and to
    // "calendarRow" in rowDetail().
    const TagLabel *badge = session.ui().find<TagLabel>(row + QStringLiteral("Badge"));
    return badge ? badge->text() : QString();
}

// The detail line of a settings connection row.
QString rowDetail(MainWindowSession &session, const QString &row)
{
    // The detail is searched below its own row because the name "rowDetail" does not say which row
    // it belongs to. A row or detail that is not found gives an empty string.
    const QWidget *shown = session.ui().find(row + QStringLiteral("Row"));
    const QWidget *detail = shown ? shown->findChild<QWidget *>(QStringLiteral("rowDetail")) : nullptr;
    return detail ? WindowDriver::shownText(detail) : QString();
}

// Googletest builds a new fixture for each test, so each gets its own temporary folder, court site
// and calendar server. Tests that name no server kind run on Radicale.
class MainWindowEndToEndTest : public testing::Test
{
protected:
    explicit MainWindowEndToEndTest(CalDAVServerKind calendarServer = CalDAVServerKind::radicale)
        : parts(calendarServer)
    {
    }

    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so no test touches parts that were
        // left null by a failed start.
        if (!parts.startFailure().isEmpty())
            GTEST_SKIP() << parts.startFailure().toStdString();
    }

    // Settings: a folder chosen in the case root's panel, its path typed and confirmed as a user does.
    void chooseCaseRoot(MainWindowSession &session, const QString &folder)
    {
        // A failed ASSERT returns from this helper alone, so callers check HasFatalFailure().
        // Success means that the check of the folder ended, not that the folder was accepted: the
        // last wait takes any of three outcomes, and the caller tests for the one it expects.
        ASSERT_TRUE(session.select(AppSection::settings));
        ASSERT_TRUE(session.ui().click(QStringLiteral("caseRootButton")));
        QFileDialog *panel = nullptr;
        ASSERT_TRUE(WindowDriver::waitUntil(
            [&] { return (panel = session.ui().find<QFileDialog>(QString())) != nullptr; }, screenTimeout));
        // This is the object name of the name field in Qt's own file dialog, so the helper depends
        // on the panel being that dialog and not a native one.
        auto *name = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        WindowDriver::typeText(name, folder);
        QAbstractButton *confirm = nullptr;
        const auto *buttons = panel->findChild<QDialogButtonBox *>();
        // The button is found by its role and not by its label, which can differ with language and
        // with the kind of panel.
        for (QAbstractButton *button : buttons->buttons()) {
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                confirm = button;
        }
        ASSERT_NE(confirm, nullptr);
        // A click on a disabled button does nothing, so the helper waits until the panel accepts
        // the typed path.
        ASSERT_TRUE(WindowDriver::waitUntil([&] { return confirm->isEnabled(); }, screenTimeout));
        WindowDriver::click(confirm);
        // Waiting for the panel to go keeps later clicks from meeting a window that it still
        // blocks.
        ASSERT_TRUE(WindowDriver::waitUntil([&] { return session.ui().find<QFileDialog>(QString()) == nullptr; },
                                            screenTimeout));
        // The row shows "检查中" while the folder is indexed, then its outcome.
        ASSERT_TRUE(WindowDriver::waitUntil(
            [&] {
                const QString word = badgeWord(session, QStringLiteral("caseDirectory"));
                return word == QStringLiteral("可用") || word == QStringLiteral("异常")
                       || word == QStringLiteral("需授权");
            },
            runTimeout));
    }

    // Settings: "选择数据库…", the file picked in its panel and confirmed; false when the panel did not take it.
    bool pickMessagesDatabase(MainWindowSession &session, const QString &path)
    {
        // Failures are returned instead of asserted, so the caller decides what they mean.
        if (!session.select(AppSection::settings) || !session.ui().click(QStringLiteral("chooseMessagesDatabaseButton")))
            return false;
        QFileDialog *panel = nullptr;
        if (!WindowDriver::waitUntil([&] { return (panel = session.ui().find<QFileDialog>(QString())) != nullptr; },
                                     screenTimeout))
            return false;
        // Written into the name field, the panel takes it whatever its list shows.
        auto *name = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!name)
            return false;
        name->setText(path);
        const auto *buttons = panel->findChild<QDialogButtonBox *>();
        QAbstractButton *confirm = nullptr;
        for (QAbstractButton *button : buttons->buttons()) {
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                confirm = button;
        }
        if (!confirm || !WindowDriver::waitUntil([&] { return confirm->isEnabled(); }, screenTimeout))
            return false;
        WindowDriver::click(confirm);
        // True says that the panel closed, not that the store took the file; the start-up test
        // below relies on this difference.
        return WindowDriver::waitUntil([&] { return session.ui().find<QFileDialog>(QString()) == nullptr; },
                                       screenTimeout);
    }

    // Settings: "检查访问" for the Messages database and "连接日历" for the calendar, each until its row
    // is ready.
    void connectMessagesAndCalendar(MainWindowSession &session)
    {
        // Only the ready state ends each wait, so a refused connection runs into the time limit
        // and prints the store's report. No login is typed for the calendar: the store was given a
        // FakeAccountPrompt with the test server's account.
        ASSERT_TRUE(session.select(AppSection::settings));
        ASSERT_TRUE(session.ui().click(QStringLiteral("messagesButton")));
        ASSERT_TRUE(WindowDriver::waitUntil(
            [&] { return badgeWord(session, QStringLiteral("messages")) == QStringLiteral("可用"); }, screenTimeout))
            << storeReport(session.store());
        ASSERT_TRUE(session.ui().click(QStringLiteral("calendarButton")));
        ASSERT_TRUE(WindowDriver::waitUntil(
            [&] { return badgeWord(session, QStringLiteral("calendar")) == QStringLiteral("可用"); }, screenTimeout))
            << storeReport(session.store());
    }

    // Settings: every data connection reads "可用".
    void expectEveryConnectionReady(MainWindowSession &session)
    {
        ASSERT_TRUE(session.select(AppSection::settings));
        // EXPECT lets the loop go on after a failure, so one run names every row that is not
        // ready, together with its detail.
        for (const QString &row : {QStringLiteral("messages"), QStringLiteral("caseDirectory"), QStringLiteral("audit"),
                                   QStringLiteral("downloader"), QStringLiteral("calendar")})
            EXPECT_TRUE(WindowDriver::waitUntil(
                [&] { return badgeWord(session, row) == QStringLiteral("可用"); }, screenTimeout))
                << row.toStdString() << ": " << badgeWord(session, row).toStdString() << " "
                << rowDetail(session, row).toStdString();
    }

    // What the delivery's detail shows once it is opened from the dashboard's recent table.
    void expectArchivedDetail(MainWindowSession &session)
    {
        // The calendar has to be connected before the run that filed the delivery, because the
        // detail is expected to say that the hearing was added.
        ASSERT_TRUE(session.select(AppSection::dashboard));
        const int row = waitForRecentRow(session, EndToEndParts::newCaseNumber, QStringLiteral("已归档"), screenTimeout);
        ASSERT_GE(row, 0);
        // One message must give one row, also after a second launch has loaded the same data
        // folder.
        EXPECT_EQ(recentTable(session)->model()->rowCount(), 1);
        WindowDriver::clickRow(recentTable(session), row);
        ASSERT_TRUE(WindowDriver::waitUntil(
            [&] { return labelText(session, QStringLiteral("detailCaseNumber")) == EndToEndParts::newCaseNumber; },
            screenTimeout));
        // The path gets a wait of its own because it may appear later than the case number; the
        // detail's texts are read after both.
        EXPECT_TRUE(WindowDriver::waitUntil(
            [&] { return labelText(session, QStringLiteral("matchedCasePath")) == parts.newCaseFolder(); },
            screenTimeout));
        const QStringList detail = WindowDriver::shownTexts(session.ui().find(QStringLiteral("deliveryDetailView")));
        EXPECT_TRUE(detail.contains(QStringLiteral("传票.pdf"))) << detail.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(detail.contains(QStringLiteral("已添加到开庭日历"))) << detail.join(QLatin1Char('|')).toStdString();
    }

    // The calendar screen lists the hearing the summons names, with its place.
    void expectHearingListed(MainWindowSession &session)
    {
        ASSERT_TRUE(session.select(AppSection::calendar));
        QAbstractItemView *upcoming = nullptr;
        int row = -1;
        // The list is looked up in each poll, and the pointer from the successful one is used for
        // the click. While the list is not shown, the row stays -1.
        ASSERT_TRUE(WindowDriver::waitUntil(
            [&] {
                upcoming = session.ui().find<QAbstractItemView>(QStringLiteral("upcomingHearingList"));
                row = upcoming ? WindowDriver::rowContaining(upcoming, EndToEndParts::newCaseNumber) : -1;
                return row >= 0;
            },
            screenTimeout));
        WindowDriver::clickRow(upcoming, row);
        ASSERT_TRUE(WindowDriver::waitUntil(
            [&] {
                return labelText(session, QStringLiteral("hearingDetailCaseNumber")) == EndToEndParts::newCaseNumber;
            },
            screenTimeout));
        const QStringList detail = WindowDriver::shownTexts(session.ui().find(QStringLiteral("hearingDetailPane")));
        // The room comes from the summons; the body-only notice names "第三法庭" instead, so the two
        // hearings can be told apart.
        EXPECT_TRUE(detail.contains(QStringLiteral("第一法庭"))) << detail.join(QLatin1Char('|')).toStdString();
    }

    // A member of the fixture, so it is built before SetUp() and destroyed after the sessions
    // local to a test body.
    EndToEndParts parts;
};

// The hearing's way into the calendar, on each kind of calendar server.
class MainWindowCalendarServerTest : public MainWindowEndToEndTest, public testing::WithParamInterface<CalDAVServerKind>
{
protected:
    // GetParam() is static and its value is set before the fixture is built, so it can be read
    // here although WithParamInterface is initialised after the first base.
    MainWindowCalendarServerTest()
        : MainWindowEndToEndTest(GetParam())
    {
    }
};

// The name of the server kind becomes part of the test's name. A kind that is not installed still
// gets its test, which SetUp() then skips with the reason.
INSTANTIATE_TEST_SUITE_P(Servers, MainWindowCalendarServerTest, testing::ValuesIn(calDAVServerKinds()),
                         [](const testing::TestParamInfo<CalDAVServerKind> &info) { return nameOf(info.param); });

TEST_P(MainWindowCalendarServerTest, NewMessageRunArchivesTheDeliveryAndWritesItsHearing)
{
    // Held by pointer so that the test can end this session and start a second one on the same
    // folders.
    auto session = std::make_unique<MainWindowSession>(parts.makeStore());
    chooseCaseRoot(*session, parts.caseRoot());
    if (HasFatalFailure())
        return;
    // The helper also returns for a refused folder, so readiness is checked here before anything
    // depends on it.
    ASSERT_EQ(badgeWord(*session, QStringLiteral("caseDirectory")), QStringLiteral("可用"))
        << rowDetail(*session, QStringLiteral("caseDirectory")).toStdString();
    // Connected before the run, since the run reads the Messages database and writes the hearing
    // it finds to the calendar.
    connectMessagesAndCalendar(*session);
    if (HasFatalFailure())
        return;

    ASSERT_TRUE(session->select(AppSection::dashboard));
    ASSERT_TRUE(session->ui().click(QStringLiteral("processNewMessagesButton")));
    ASSERT_GE(waitForRecentRow(*session, EndToEndParts::newCaseNumber, QStringLiteral("已归档"), runTimeout), 0)
        << storeReport(session->store());
    expectArchivedDetail(*session);
    if (HasFatalFailure())
        return;

    expectHearingListed(*session);
    if (HasFatalFailure())
        return;
    expectEveryConnectionReady(*session);

    const QMap<QString, QString> filed = EndToEndParts::tree(parts.newCaseFolder());
    // The keys come sorted from the map, so the order is fixed. The exact list also shows that no
    // partial or temporary file was left beside the two documents.
    EXPECT_EQ(filed.keys(), (QStringList{QStringLiteral("传票.pdf"), QStringLiteral("起诉状.pdf")}));
    const QList<QByteArray> events = parts.calendarEvents();
    ASSERT_EQ(events.size(), 1);
    // The event is expected in UTC: a hearing at 14:30 in Shanghai on 11 April 2024 must read
    // DTSTART:20240411T063000Z.
    EXPECT_TRUE(events.first().contains(
        "DTSTART:" + parts.hearingStart().toUTC().toString(QStringLiteral("yyyyMMddTHHmmssZ")).toLatin1()))
        << events.first().toStdString();
    // Tasks are copied only once work has settled; a later change would make the comparison after
    // the restart fail for no fault of the restart.
    session->waitUntilSettled();
    const QList<DeliveryTask> tasks = session->store().tasks();

    // A new launch on the same folders shows the same.
    session.reset();
    // The old session is already gone at this point. Assigning without the reset would build the
    // new session first and destroy the old one afterwards, with two stores on the same files in
    // between.
    session = std::make_unique<MainWindowSession>(parts.makeStore());
    EXPECT_EQ(session->store().tasks(), tasks);
    // Nothing is chosen or connected again, so what the window shows now has to come from the data
    // folder, the settings and the kept credentials.
    expectArchivedDetail(*session);
    if (HasFatalFailure())
        return;
    expectHearingListed(*session);
    expectEveryConnectionReady(*session);
    // The tree holds digests as well as names, so this also fails if a document was rewritten with
    // other content; the events are compared byte for byte.
    EXPECT_EQ(EndToEndParts::tree(parts.newCaseFolder()), filed);
    EXPECT_EQ(parts.calendarEvents(), events);
}

TEST_F(MainWindowEndToEndTest, PastedMessageIsDownloadedAndArchived)
{
    // Messages and calendar are left unconnected here: a pasted message needs just the case root
    // to be downloaded and filed.
    auto session = std::make_unique<MainWindowSession>(parts.makeStore());
    chooseCaseRoot(*session, parts.caseRoot());
    if (HasFatalFailure())
        return;
    ASSERT_EQ(badgeWord(*session, QStringLiteral("caseDirectory")), QStringLiteral("可用"));

    ASSERT_TRUE(session->select(AppSection::dashboard));
    ASSERT_TRUE(session->ui().click(QStringLiteral("pasteMessageButton")));
    // Set after the sheet is open and right before the paste button is pressed, because the
    // clipboard is shared with the rest of the desktop session.
    QApplication::clipboard()->setText(EndToEndParts::pastedMessage());
    ASSERT_TRUE(session->ui().click(QStringLiteral("pasteFromClipboardButton")));
    ASSERT_TRUE(session->ui().click(QStringLiteral("importMessageButton")));
    // The sheet closes and the window shows the new task in the inbox while it downloads.
    ASSERT_TRUE(WindowDriver::waitUntil(
        [&] {
            // All three must hold in the same poll: the sheet gone, the inbox selected and the
            // pasted case in the detail.
            return session->ui().find(QStringLiteral("pastedMessageImportView")) == nullptr
                   && session->window()->rootView()->selection() == AppSection::inbox
                   && labelText(*session, QStringLiteral("detailCaseNumber")) == EndToEndParts::pastedCaseNumber;
        },
        screenTimeout))
        << storeReport(session->store());

    ASSERT_TRUE(session->select(AppSection::dashboard));
    // The longer limit applies because the download and the filing may still be going on.
    const int row = waitForRecentRow(*session, EndToEndParts::pastedCaseNumber, QStringLiteral("已归档"), runTimeout);
    ASSERT_GE(row, 0) << storeReport(session->store());
    WindowDriver::clickRow(recentTable(*session), row);
    ASSERT_TRUE(WindowDriver::waitUntil(
        [&] { return labelText(*session, QStringLiteral("detailCaseNumber")) == EndToEndParts::pastedCaseNumber; },
        screenTimeout));
    // The detail settles once the archive's log entries are written.
    EXPECT_TRUE(WindowDriver::waitUntil(
        [&] { return labelText(*session, QStringLiteral("matchedCasePath")) == parts.pastedCaseFolder(); },
        screenTimeout))
        << WindowDriver::shownTexts(session->ui().find(QStringLiteral("deliveryDetailView")))
               .join(QLatin1Char('|'))
               .toStdString();
    EXPECT_EQ(EndToEndParts::tree(parts.pastedCaseFolder()).keys(), QStringList{QStringLiteral("举证通知书.pdf")});
    // The Messages database also holds a message for the other case; its empty folder shows that
    // the paste did not import that one too.
    EXPECT_TRUE(EndToEndParts::tree(parts.newCaseFolder()).isEmpty());
}

TEST_F(MainWindowEndToEndTest, BodyOnlyNoticeWritesItsHearingAtTheStatedTime)
{
    auto session = std::make_unique<MainWindowSession>(parts.makeStore());
    chooseCaseRoot(*session, parts.caseRoot());
    if (HasFatalFailure())
        return;
    // Without the calendar connection the hearing in the text would have nowhere to be written.
    connectMessagesAndCalendar(*session);
    if (HasFatalFailure())
        return;

    ASSERT_TRUE(session->select(AppSection::dashboard));
    ASSERT_TRUE(session->ui().click(QStringLiteral("pasteMessageButton")));
    QApplication::clipboard()->setText(parts.bodyOnlyNotice());
    ASSERT_TRUE(session->ui().click(QStringLiteral("pasteFromClipboardButton")));
    ASSERT_TRUE(session->ui().click(QStringLiteral("importMessageButton")));
    // The server's own content is polled, so the wait ends when the event has arrived there and
    // not when the window says so.
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return parts.calendarEvents().size() == 1; }, runTimeout))
        << storeReport(session->store());
    // Work still going on could add a second event after the first was seen, so the count is taken
    // again once everything has settled.
    session->waitUntilSettled();

    // One event, at the hearing the message states: not at the time it was pasted, and its place is the
    // court's room, not a line the application wrote into the PDF.
    const QList<QByteArray> events = parts.calendarEvents();
    ASSERT_EQ(events.size(), 1);
    // iCalendar folds long lines with a line break followed by a space. They are joined again,
    // since a fold inside the place or the title would hide it from contains().
    const QString event = QString::fromUtf8(events.first()).remove(QStringLiteral("\r\n "));
    // 9:30 in Shanghai is 01:30 UTC on the same day, so the value ends in T013000Z.
    EXPECT_TRUE(event.contains(QStringLiteral("DTSTART:")
                               + parts.bodyOnlyHearingStart().toUTC().toString(QStringLiteral("yyyyMMddTHHmmssZ"))))
        << event.toStdString();
    EXPECT_TRUE(event.contains(QStringLiteral("LOCATION:北京市朝阳区人民法院 第三法庭"))) << event.toStdString();
    EXPECT_TRUE(event.contains(QStringLiteral("SUMMARY:开庭：") + EndToEndParts::pastedCaseNumber)) << event.toStdString();
    EXPECT_TRUE(event.contains(QStringLiteral("被传唤人：王五"))) << event.toStdString();
}

TEST_F(MainWindowEndToEndTest, SymbolicLinkChosenAsCaseRootIsRefusedAndChangesNoFile)
{
    auto session = std::make_unique<MainWindowSession>(parts.makeStore());
    // The audit log is left out because it may gain entries while the folder is refused.
    // Everything else below the root is compared, the settings file and both case folders
    // included.
    const auto withoutLog = [this] {
        QMap<QString, QString> entries = EndToEndParts::tree(parts.root());
        entries.remove(QStringLiteral("泰萨伦/audit-events-v1.jsonl"));
        return entries;
    };
    // Taken after the session exists, so files that a start creates do not count as changes made
    // by the refusal.
    const QMap<QString, QString> before = withoutLog();

    chooseCaseRoot(*session, parts.linkedCaseRoot());
    if (HasFatalFailure())
        return;
    EXPECT_EQ(badgeWord(*session, QStringLiteral("caseDirectory")), QStringLiteral("异常"));
    // The message names the link as it was chosen, not the folder it points to.
    EXPECT_EQ(rowDetail(*session, QStringLiteral("caseDirectory")),
              QStringLiteral("不能使用符号链接作为文件夹：") + parts.linkedCaseRoot());
    EXPECT_EQ(rowDetail(*session, QStringLiteral("caseDirectory")),
              session->store().caseDirectoryConnectionState().detail);
    EXPECT_EQ(withoutLog(), before);
}

// Pressed while the start-up still reads the task file, the runs, the paste, the clear and the choices of
// the case root and the Messages file start nothing: the start-up restores the case root itself, and a run
// pressed after it files the delivery.
TEST_F(MainWindowEndToEndTest, NothingPressedWhileTheStartUpReadsTheDataFolderStarts)
{
    {
        // This first session exists to save a case root in the settings. It ends with the block,
        // so the next store is alone on the files.
        MainWindowSession first(parts.makeStore());
        chooseCaseRoot(first, parts.caseRoot());
        if (HasFatalFailure())
            return;
        first.waitUntilSettled();
    }
    // A readable copy of the real database, so that the file itself gives no reason to turn the
    // choice down.
    const QString copy = parts.root() + QStringLiteral("/sms.db");
    ASSERT_TRUE(QFile::copy(parts.root() + QStringLiteral("/chat.db"), copy));
    DeliveryStoreServices files = parts.localFiles();
    // One object stands in for both stores and is given the real ones, so it has to be made before
    // the two fields are replaced.
    const auto held = std::make_shared<HeldLocalStores>(files.messagesCursorStore, files.taskStore,
                                                        HeldLocalStores::Step::taskFileLoad);
    files.taskStore = held;
    files.messagesCursorStore = held;
    // The held load keeps the start-up from finishing, so the session is asked for with the
    // start-up still under way.
    MainWindowSession session(parts.makeStore(files), MainWindowSession::StartUp::underWay);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return held->isHolding(); }, screenTimeout));
    // Taken once the load is held, so whatever the start-up wrote before that point is already
    // included.
    const QMap<QString, QString> before = EndToEndParts::tree(parts.root());

    ASSERT_TRUE(session.select(AppSection::dashboard));
    // The saved case root has not been looked at yet: it is being checked, not waiting for authorisation.
    const QStringList status = WindowDriver::shownTexts(session.ui().find(QStringLiteral("statusColumn")));
    EXPECT_TRUE(status.contains(QStringLiteral("正在检查"))) << status.join(QLatin1Char('|')).toStdString();
    // With a limit of 0 the click is tried at once: a button that became usable later must not
    // count, and false is the wanted answer.
    for (const QString &button : {QStringLiteral("processAllDeliveriesButton"), QStringLiteral("processNewMessagesButton"),
                                  QStringLiteral("pasteMessageButton")})
        EXPECT_FALSE(session.ui().click(button, 0)) << button.toStdString() << " could be pressed";
    ASSERT_TRUE(session.select(AppSection::settings));
    for (const QString &button : {QStringLiteral("clearLocalRecordsButton"), QStringLiteral("caseRootButton")})
        EXPECT_FALSE(session.ui().click(button, 0)) << button.toStdString() << " could be pressed";
    // The panel is there to be used; the store takes no choice before the start-up is done.
    ASSERT_TRUE(pickMessagesDatabase(session, copy));
    EXPECT_EQ(session.store().messagesDatabasePath(), parts.root() + QStringLiteral("/chat.db"));
    // Had the hold ended earlier, the checks above would have met a finished start-up and proved
    // nothing.
    EXPECT_TRUE(held->isHolding());
    // The audit log is part of this comparison, unlike in the symbolic link test, so not even a
    // log entry may be added.
    EXPECT_EQ(EndToEndParts::tree(parts.root()), before);

    held->release();
    // No folder was chosen in this session, so the ready badge must come from the case root that
    // the first session saved.
    ASSERT_TRUE(WindowDriver::waitUntil(
        [&] { return badgeWord(session, QStringLiteral("caseDirectory")) == QStringLiteral("可用"); }, runTimeout))
        << rowDetail(session, QStringLiteral("caseDirectory")).toStdString();
    ASSERT_TRUE(session.select(AppSection::dashboard));
    ASSERT_TRUE(session.ui().click(QStringLiteral("processAllDeliveriesButton"), screenTimeout));
    EXPECT_GE(waitForRecentRow(session, EndToEndParts::newCaseNumber, QStringLiteral("已归档"), runTimeout), 0)
        << storeReport(session.store());
    EXPECT_EQ(EndToEndParts::tree(parts.newCaseFolder()).keys(),
              (QStringList{QStringLiteral("传票.pdf"), QStringLiteral("起诉状.pdf")}));
}

// 处理新收, then 停止, again and again while the mount that holds the Messages file does not answer: the
// window answers throughout and the stops hold one read, and once the file answers a run imports the
// message once.
TEST_F(MainWindowEndToEndTest, StopsAgainAndAgainOnAMessagesFileThatDoesNotAnswerLeaveTheWindowAnswering)
{
    // The stalling mount depends on the machine, so the test is skipped with the reason where it
    // cannot be made.
    if (const QString reason = TestMount::unavailableReason(TestMount::Kind::stalling); !reason.isEmpty())
        GTEST_SKIP() << "no test mount on this machine: " << reason.toStdString();
    const QString backing = parts.root() + QStringLiteral("/backing");
    ASSERT_TRUE(QDir().mkpath(backing));
    ASSERT_TRUE(QFile::copy(parts.root() + QStringLiteral("/chat.db"), backing + QStringLiteral("/chat.db")));
    // Declared before the services and the session, so it is destroyed after them and the mount
    // outlives the store that reads from it.
    TestMount share(TestMount::Kind::stalling, backing, parts.root() + QStringLiteral("/Share"));
    ASSERT_TRUE(share.isMounted()) << share.skipReason().toStdString();
    DeliveryStoreServices files = parts.localFiles();
    files.messagesDataSource =
        std::make_shared<SQLiteMessagesDataSource>(QUrl::fromLocalFile(share.path() + QStringLiteral("/chat.db")));
    // The mount still answers while the session starts; the stall begins only at share.stall()
    // below.
    MainWindowSession session(parts.makeStore(files));
    ASSERT_TRUE(session.select(AppSection::dashboard));

    // The window's thread: the longest it went without turning its event loop.
    QElapsedTimer sinceTurn;
    sinceTurn.start();
    qint64 longestWait = 0;
    QTimer turns;
    // Each firing records the time since the last one and restarts the clock. With a timer of 20
    // ms, a thread blocked for three seconds shows up as a wait of about 3000 at the next firing.
    QObject::connect(&turns, &QTimer::timeout, [&] { longestWait = std::max(longestWait, sinceTurn.restart()); });
    turns.start(20);

    constexpr int presses = 10;
    // Linux threads waiting for a FUSE file system to reply sleep in a kernel function of this
    // name, so the threads counted under it are those the mount holds.
    const QByteArray heldByTheMount = "request_wait_answer";
    share.stall(std::chrono::seconds(120));
    int mostHeld = 0;
    for (int press = 0; press < presses; ++press) {
        SCOPED_TRACE(press);
        ASSERT_TRUE(session.ui().click(QStringLiteral("processNewMessagesButton"), screenTimeout))
            << storeReport(session.store());
        // The first press must be seen to reach the mount, or the stops would be tested on a file
        // that answers. Later presses may end by themselves while that read is still held.
        if (press == 0) {
            ASSERT_TRUE(WindowDriver::waitUntil([&] { return threadsWaitingIn(::getpid(), heldByTheMount) > 0; },
                                                screenTimeout));
        }
        // A run that waits for the file is stopped, once its stop button is laid out; one that found the file
        // still held has ended by itself.
        QAbstractButton *stop = nullptr;
        // Two ways out: the run has ended, or its stop button can be clicked. An enabled button
        // with an empty rectangle has not been laid out yet, and a click would miss it.
        ASSERT_TRUE(WindowDriver::waitUntil(
            [&] {
                stop = session.ui().find<QAbstractButton>(QStringLiteral("stopProcessingButton"));
                return !session.store().hasProcessingTask() || (stop && stop->isEnabled() && !stop->rect().isEmpty());
            },
            screenTimeout));
        // Asked again because the wait also ends when the run is over, and then there may be no
        // button to click.
        if (session.store().hasProcessingTask())
            WindowDriver::click(stop);
        ASSERT_TRUE(WindowDriver::waitUntil([&] { return !session.store().hasProcessingTask(); }, screenTimeout))
            << storeReport(session.store());
        // Counted after the run has ended, so a read that a stop left behind is included. If each
        // stop left one more, the count would climb towards ten.
        mostHeld = std::max(mostHeld, threadsWaitingIn(::getpid(), heldByTheMount));
    }
    // Ten seconds is far below the stall of 120, so a window thread that waited for the file
    // itself would exceed it, while a slow machine has room.
    EXPECT_LT(longestWait, 10000) << "the window's thread waited";
    // One read of the file at a time: the one a stop let go, or the dashboard's look at it.
    EXPECT_LE(mostHeld, 1);
    // Nothing could be read during the stall, so a stopped run must not have left a task behind.
    EXPECT_TRUE(session.store().tasks().isEmpty());

    share.release();
    ASSERT_TRUE(WindowDriver::waitUntil(
        [&] {
            // A run started just after the release may still end without success, so the button is
            // pressed again whenever no run is under way. The limit of 0 keeps the click from
            // waiting inside the poll.
            if (!session.store().hasProcessingTask()
                && session.store().syncState().kind != DeliverySyncState::Kind::succeeded)
                session.ui().click(QStringLiteral("processNewMessagesButton"), 0);
            return session.store().syncState().kind == DeliverySyncState::Kind::succeeded;
        },
        runTimeout))
        << storeReport(session.store());
    session.waitUntilSettled();
    // A second run after the successful one: the message has been imported already and must not be
    // taken in again.
    ASSERT_TRUE(session.ui().click(QStringLiteral("processNewMessagesButton"), screenTimeout));
    session.waitUntilSettled();
    QStringList caseNumbers;
    for (const DeliveryTask &task : session.store().tasks())
        caseNumbers.append(task.caseNumber.value_or(QString()));
    // The list is compared whole, so a second import of the message would show as the same case
    // number twice and fail.
    EXPECT_EQ(caseNumbers, QStringList{EndToEndParts::newCaseNumber}) << storeReport(session.store());
}

} // namespace
