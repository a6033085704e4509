/*
 * Exercises the account dialog as a user would: a prompt is awaited on the test's own thread while
 * a timer finds the visible dialog, reads or fills it and presses a button. The timer has to be
 * set before the await, because the await is what turns the event loop until the prompt ends. A
 * refusal comes back as an empty optional. The parameterized part goes through
 * CalDAVEventStore::reconnect() and checks which server, user and wording the dialog opens with.
 */
#include "common/AwaitTask.h"

#include "common/TestSupport.h"
#include "platform/calendar/CalDAVEventStore.h"
#include "platform/calendar/CalendarAccountDialog.h"
#include "platform/calendar/CalendarAccountSettings.h"
#include "platform/calendar/DialogCalendarAccountPrompt.h"
#include "platform/calendar/InMemoryCredentialStore.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

// The prompt hands out no pointer to its dialog, so it is looked up among the application's
// top-level widgets. A hidden dialog does not count; nullptr means none is on screen at this
// moment.
CalendarAccountDialog *openDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<CalendarAccountDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Matches the whole label exactly, so rewording a button in the dialog means changing the tests
// too. Returns nullptr when no label matches.
QPushButton *button(QDialog *dialog, const QString &text)
{
    for (QPushButton *candidate : dialog->findChildren<QPushButton *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

// Calls `answer` with the account dialog once it is on screen, however many turns of the event loop the
// steps before it take.
void whenDialogOpens(std::function<void(CalendarAccountDialog *)> answer)
{
    // Looks again every 10 ms until the dialog is visible. Each retry sets a new timer from the
    // event loop, so the calls do not nest. `answer` is const inside the lambda and is therefore
    // copied into the next timer.
    QTimer::singleShot(std::chrono::milliseconds(10), [answer = std::move(answer)] {
        if (CalendarAccountDialog *dialog = openDialog())
            answer(dialog);
        else
            whenDialogOpens(answer);
    });
}

// Answers the dialog once it is on screen: fills in the password when given, then presses the button.
void answerDialog(std::optional<QString> password)
{
    // The password is captured by value, because the callback runs after answerDialog() has
    // returned.
    whenDialogOpens([password](CalendarAccountDialog *dialog) {
        QList<QLineEdit *> fields = dialog->findChildren<QLineEdit *>();
        // The password field is picked by position below, so a field added to the dialog has to
        // stop the callback here.
        ASSERT_EQ(fields.size(), 3);
        QPushButton *allow = button(dialog, QStringLiteral("允许"));
        ASSERT_NE(allow, nullptr);
        if (!password) {
            button(dialog, QStringLiteral("不允许"))->click();
            return;
        }
        // Allow stays disabled while the password is empty, and click() does nothing on a disabled
        // button, so the text must be set before the click.
        EXPECT_FALSE(allow->isEnabled());
        fields.at(2)->setText(*password);
        EXPECT_EQ(fields.at(2)->echoMode(), QLineEdit::Password);
        allow->click();
    });
}

TEST(CalendarAccountDialogTest, AllowReturnsTheAccountAndRefusalReturnsNothing)
{
    DialogCalendarAccountPrompt prompt;
    // The user name carries a space on either side to show that the returned account has it
    // trimmed.
    const CalDAVAccount suggested {.serverURL = QStringLiteral("https://caldav.icloud.com/"),
                                   .userName = QStringLiteral(" someone@example.com "),
                                   .password = {}};
    answerDialog(QStringLiteral("abcd-efgh-ijkl-mnop"));
    const std::optional<CalDAVAccount> account = awaitTask(prompt.promptForAccount(suggested));
    ASSERT_TRUE(account);
    EXPECT_EQ(*account, (CalDAVAccount {.serverURL = QStringLiteral("https://caldav.icloud.com/"),
                                        .userName = QStringLiteral("someone@example.com"),
                                        .password = QStringLiteral("abcd-efgh-ijkl-mnop")}));

    // The same prompt object is used a second time, so an earlier answer must not leak into a
    // later refusal.
    answerDialog(std::nullopt);
    EXPECT_EQ(awaitTask(prompt.promptForAccount(suggested)), std::nullopt);
}

// The window under the dialog closes while the dialog waits: the dialog goes with it, and the prompt ends
// as a refusal instead of waiting for ever.
TEST(CalendarAccountDialogTest, ParentWindowClosingWhileTheDialogIsOpenEndsThePromptWithNothing)
{
    // A raw pointer, because the timer below deletes the window while the prompt is still waiting.
    auto *window = new QWidget;
    window->show();
    DialogCalendarAccountPrompt prompt(window);
    // Unlike whenDialogOpens() this does not retry: the dialog has to be visible by the time the
    // event loop first runs this timer. Deleting the window then deletes the dialog as its child.
    QTimer::singleShot(0, [window] {
        ASSERT_NE(openDialog(), nullptr);
        delete window;
    });
    EXPECT_EQ(awaitTask(prompt.promptForAccount(CalDAVAccount{})), std::nullopt);
    EXPECT_EQ(openDialog(), nullptr);
}

// "连接日历" again while an account is connected: the dialog opens on that account, in its words.
struct PrefillRow {
    const char *name;
    const char *server; // nullptr: no account connected
    const char *userName;
    const char *shownServer;
    const char *userPlaceholder;
    const char *passwordLabel;
    const char *explanation;
};

// Only the row without an account falls back to the default server; a connected iCloud account
// keeps its own partition address. For other servers the explanation names the bare host, without
// port or path, and the labels drop the Apple terms.
const PrefillRow prefillRows[] = {
    {"noAccount", nullptr, "", "https://caldav.icloud.com/", "Apple ID", "App 专用密码",
     "泰萨伦需要完全访问你的 iCloud 日历，才能查重并写入开庭日程。密码只保存在系统密钥环中。"},
    {"iCloudAccount", "https://p07-caldav.icloud.com/", "someone@icloud.com", "https://p07-caldav.icloud.com/",
     "Apple ID", "App 专用密码", "泰萨伦需要完全访问你的 iCloud 日历，才能查重并写入开庭日程。密码只保存在系统密钥环中。"},
    {"loopbackServer", "http://127.0.0.1:5232/", "alice", "http://127.0.0.1:5232/", "账户名", "密码",
     "泰萨伦需要完全访问你在 127.0.0.1 的日历，才能查重并写入开庭日程。密码只保存在系统密钥环中。"},
    {"otherServer", "https://dav.example.org/remote.php/dav/", "bob", "https://dav.example.org/remote.php/dav/", "账户名",
     "密码", "泰萨伦需要完全访问你在 dav.example.org 的日历，才能查重并写入开庭日程。密码只保存在系统密钥环中。"},
};

class CalendarAccountPrefillTest : public testing::TestWithParam<PrefillRow> {};

} // namespace

TEST_P(CalendarAccountPrefillTest, ReconnectingOpensTheDialogOnTheConnectedAccount)
{
    const PrefillRow &row = GetParam();
    QTemporaryDir folder;
    auto settings = std::make_shared<QSettings>(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    // Written into the settings before the store is built on them, so the store finds an account
    // as if it had connected earlier, and no server is needed.
    if (row.server)
        awaitTask(CalendarAccountSettings(*settings).rememberAccount(
            CalDAVAccount {.serverURL = QString::fromUtf8(row.server), .userName = QString::fromUtf8(row.userName), .password = {}},
            CalendarAuthorizationStatus::fullAccess));
    CalDAVEventStore store(std::make_shared<InMemoryCredentialStore>(), std::make_shared<DialogCalendarAccountPrompt>(),
                           CalDAVStoreOptions {.settings = settings});

    // Filled in the order of the expected list below: server, user name, user placeholder,
    // password label, explanation. The values are read inside the callback, while the dialog is
    // open, and compared after it has closed.
    QStringList shown;
    whenDialogOpens([&shown](CalendarAccountDialog *dialog) {
        for (const char *name : {"calendarServerField", "calendarUserField"})
            shown.append(dialog->findChild<QLineEdit *>(QString::fromLatin1(name))->text());
        shown.append(dialog->findChild<QLineEdit *>(QStringLiteral("calendarUserField"))->placeholderText());
        for (const char *name : {"calendarPasswordLabel", "calendarAccountExplanation"})
            shown.append(dialog->findChild<QLabel *>(QString::fromLatin1(name))->text());
        // Refusing ends the prompt, which lets the awaited reconnect() return false.
        button(dialog, QStringLiteral("不允许"))->click();
    });
    EXPECT_FALSE(awaitTask(store.reconnect()));
    EXPECT_EQ(shown, (QStringList {QString::fromUtf8(row.shownServer), QString::fromUtf8(row.userName),
                                   QString::fromUtf8(row.userPlaceholder), QString::fromUtf8(row.passwordLabel),
                                   QString::fromUtf8(row.explanation)}));
}

INSTANTIATE_TEST_SUITE_P(Rows, CalendarAccountPrefillTest, testing::ValuesIn(prefillRows),
                         [](const testing::TestParamInfo<PrefillRow> &info) { return info.param.name; });
