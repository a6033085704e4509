/*
 * Checks how the update prompt's message box turns into an answer: the task from askToInstall must
 * give true for the install button and false when the box is put off, closed or deleted. Each row
 * carries the act to perform on the box, and a timer queued before the prompt opens runs that act
 * while the test waits for the task.
 */
#include "ui/services/DialogUpdateUserDriver.h"
#include "common/AwaitTask.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

QMessageBox *shownBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

QAbstractButton *buttonNamed(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

struct PromptRow {
    const char *name;
    // What the user does with the box once it shows.
    std::function<void(QMessageBox *)> answer;
    bool installs = false;
};

const PromptRow promptRows[] = {
    {.name = "installClicked",
     .answer = [](QMessageBox *box) { buttonNamed(box, QStringLiteral("下载并安装"))->click(); },
     .installs = true},
    {.name = "laterClicked", .answer = [](QMessageBox *box) { buttonNamed(box, QStringLiteral("以后再说"))->click(); }},
    {.name = "closedWithoutAClick", .answer = [](QMessageBox *box) { box->close(); }},
    {.name = "deletedWithoutAClick", .answer = [](QMessageBox *box) { delete box; }},
};

class UpdatePromptTest : public testing::TestWithParam<PromptRow> {};

// The prompt ends with the box, however it goes: only the install button says yes.
TEST_P(UpdatePromptTest, EndsWithTheBox)
{
    DialogUpdateUserDriver driver;
    const PromptRow &row = GetParam();
    // Queued before askToInstall because awaitTask does not return until the task ends, so the
    // answer has to come from the event loop in the meantime. A failed ASSERT_NE leaves the lambda
    // only, not the test body.
    QTimer::singleShot(0, [&row] {
        QMessageBox *box = shownBox();
        ASSERT_NE(box, nullptr);
        row.answer(box);
    });
    EXPECT_EQ(awaitTask(driver.askToInstall(UpdateRelease{.version = QStringLiteral("2.0.0")})), row.installs);
}

INSTANTIATE_TEST_SUITE_P(Rows, UpdatePromptTest, testing::ValuesIn(promptRows),
                         [](const testing::TestParamInfo<PromptRow> &info) { return info.param.name; });

} // namespace
