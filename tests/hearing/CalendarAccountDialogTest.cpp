#include "common/AwaitTask.h"

#include "common/TestSupport.h"
#include "platform/calendar/CalendarAccountDialog.h"
#include "platform/calendar/DialogCalendarAccountPrompt.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

CalendarAccountDialog *openDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<CalendarAccountDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

QPushButton *button(QDialog *dialog, const QString &text)
{
    for (QPushButton *candidate : dialog->findChildren<QPushButton *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

// Answers the dialog once it is on screen: fills in the password when given, then presses the button.
void answerDialog(std::optional<QString> password)
{
    QTimer::singleShot(0, [password] {
        CalendarAccountDialog *dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        QList<QLineEdit *> fields = dialog->findChildren<QLineEdit *>();
        ASSERT_EQ(fields.size(), 3);
        QPushButton *allow = button(dialog, QStringLiteral("允许"));
        ASSERT_NE(allow, nullptr);
        if (!password) {
            button(dialog, QStringLiteral("不允许"))->click();
            return;
        }
        EXPECT_FALSE(allow->isEnabled());
        fields.at(2)->setText(*password);
        EXPECT_EQ(fields.at(2)->echoMode(), QLineEdit::Password);
        allow->click();
    });
}

TEST(CalendarAccountDialogTest, AllowReturnsTheAccountAndRefusalReturnsNothing)
{
    DialogCalendarAccountPrompt prompt;
    const CalDAVAccount suggested {.serverURL = QStringLiteral("https://caldav.icloud.com/"),
                                   .userName = QStringLiteral(" someone@example.com "),
                                   .password = {}};
    answerDialog(QStringLiteral("abcd-efgh-ijkl-mnop"));
    const std::optional<CalDAVAccount> account = awaitTask(prompt.promptForAccount(suggested));
    ASSERT_TRUE(account);
    EXPECT_EQ(*account, (CalDAVAccount {.serverURL = QStringLiteral("https://caldav.icloud.com/"),
                                        .userName = QStringLiteral("someone@example.com"),
                                        .password = QStringLiteral("abcd-efgh-ijkl-mnop")}));

    answerDialog(std::nullopt);
    EXPECT_EQ(awaitTask(prompt.promptForAccount(suggested)), std::nullopt);
}

// The window under the dialog closes while the dialog waits: the dialog goes with it, and the prompt ends
// as a refusal instead of waiting for ever.
TEST(CalendarAccountDialogTest, ParentWindowClosingWhileTheDialogIsOpenEndsThePromptWithNothing)
{
    auto *window = new QWidget;
    window->show();
    DialogCalendarAccountPrompt prompt(window);
    QTimer::singleShot(0, [window] {
        ASSERT_NE(openDialog(), nullptr);
        delete window;
    });
    EXPECT_EQ(awaitTask(prompt.promptForAccount(CalDAVAccount{})), std::nullopt);
    EXPECT_EQ(openDialog(), nullptr);
}

} // namespace
