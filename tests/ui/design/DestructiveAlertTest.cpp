/*
 * Makes sure that a destructive question is confirmed by its action button and by no other tested
 * answer. A table runs through keys, clicks and closing the window; after each, the alert must be
 * hidden and exactly one of confirmed and cancelled must have been emitted, once. Two further
 * tests check the texts, the default and escape buttons and the modality, and the order in which
 * AppStyle places the buttons.
 */
#include "ui/design/AppStyle.h"
#include "ui/design/DestructiveAlert.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

enum class Answer { returnKey, returnWithActionFocused, escapeKey, closeWindow, cancelClicked, actionClicked };

struct AnswerRow {
    const char *name;
    Answer answer;
    bool confirms;
};

const AnswerRow answerRows[] = {
    {.name = "returnKey", .answer = Answer::returnKey, .confirms = false},
    {.name = "returnWithActionFocused", .answer = Answer::returnWithActionFocused, .confirms = false},
    {.name = "escapeKey", .answer = Answer::escapeKey, .confirms = false},
    {.name = "closeWindow", .answer = Answer::closeWindow, .confirms = false},
    {.name = "cancelClicked", .answer = Answer::cancelClicked, .confirms = false},
    {.name = "actionClicked", .answer = Answer::actionClicked, .confirms = true},
};

class DestructiveAlertAnswerTest : public testing::TestWithParam<AnswerRow> {};

TEST_P(DestructiveAlertAnswerTest, OnlyTheActionsOwnButtonConfirms)
{
    const AnswerRow &row = GetParam();
    QWidget parent;
    parent.show();
    // The parent owns the alert, so the test does not delete it.
    auto *alert = new DestructiveAlert(QStringLiteral("清除全部本地记录？"), QStringLiteral("说明"),
                                       QStringLiteral("清除本机记录"), &parent);
    // Both spies are attached before the alert opens, so no early signal is missed.
    QSignalSpy confirmed(alert, &DestructiveAlert::confirmed);
    QSignalSpy cancelled(alert, &DestructiveAlert::cancelled);
    // open returns at once, where exec would block here and leave nobody to give the answer.
    alert->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
    switch (row.answer) {
    case Answer::returnKey:
        QTest::keyClick(alert, Qt::Key_Return);
        break;
    case Answer::returnWithActionFocused:
        // The hardest case: Return is sent to the action button while it has focus. As the button
        // is not auto-default, it ignores the key, which goes up to the dialog and presses the
        // default button, Cancel.
        alert->actionButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(alert->actionButton(), Qt::Key_Return);
        break;
    case Answer::escapeKey:
        QTest::keyClick(alert, Qt::Key_Escape);
        break;
    case Answer::closeWindow:
        // Closing the window gives no explicit answer and has to count as a cancellation.
        alert->close();
        break;
    case Answer::cancelClicked:
        QTest::mouseClick(alert->cancelButton(), Qt::LeftButton);
        break;
    case Answer::actionClicked:
        QTest::mouseClick(alert->actionButton(), Qt::LeftButton);
        break;
    }
    EXPECT_FALSE(alert->isVisible());
    // Checking both counts catches an answer that emits both signals or neither, as well as one
    // that repeats its signal.
    EXPECT_EQ(confirmed.size(), row.confirms ? 1 : 0);
    EXPECT_EQ(cancelled.size(), row.confirms ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, DestructiveAlertAnswerTest, testing::ValuesIn(answerRows),
                         [](const testing::TestParamInfo<AnswerRow> &info) { return info.param.name; });

TEST(DestructiveAlertTest, AsksInItsTextWithCancelAsDefaultAndEscape)
{
    DestructiveAlert alert(QStringLiteral("清理已归档恢复副本？"), QStringLiteral("案件目录中的已归档文书不会被删除。"),
                           QStringLiteral("清理恢复副本"));
    EXPECT_EQ(alert.text(), QStringLiteral("清理已归档恢复副本？"));
    EXPECT_EQ(alert.informativeText(), QStringLiteral("案件目录中的已归档文书不会被删除。"));
    EXPECT_EQ(alert.cancelButton()->text(), QStringLiteral("取消"));
    EXPECT_EQ(alert.actionButton()->text(), QStringLiteral("清理恢复副本"));
    // The default button receives Return, and the escape button receives Escape and the closing of
    // the window, so both lead to Cancel.
    EXPECT_EQ(alert.defaultButton(), alert.cancelButton());
    EXPECT_EQ(alert.escapeButton(), alert.cancelButton());
    // A push button in a dialog is auto-default unless told otherwise, and would then react to
    // Return whenever it has focus.
    EXPECT_FALSE(alert.actionButton()->autoDefault());
    // The same property makes AppStyle paint a button's label in the negative colour.
    EXPECT_TRUE(alert.actionButton()->property("destructive").toBool());
    EXPECT_EQ(alert.windowModality(), Qt::WindowModal);
}

TEST(DestructiveAlertTest, TheApplicationStylePutsCancelBeforeTheAction)
{
    // Declared before the alert because setStyle leaves ownership with the caller, so the style
    // must outlive the button box.
    AppStyle style;
    DestructiveAlert alert(QStringLiteral("清除全部本地记录？"), QStringLiteral("说明"), QStringLiteral("清除本机记录"));
    auto *buttons = alert.findChild<QDialogButtonBox *>();
    ASSERT_NE(buttons, nullptr);
    // The box takes its button order from a hint of its own style, and that order varies between
    // platforms. Setting the style on the box makes the result independent of the desktop running
    // the test.
    buttons->setStyle(&style);
    alert.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert));
    // The buttons sit inside the box, so their positions are mapped to the alert's coordinates;
    // this waits until the window is exposed, when the layout has placed them.
    const QPoint cancel = alert.cancelButton()->mapTo(&alert, QPoint(0, 0));
    const QPoint action = alert.actionButton()->mapTo(&alert, QPoint(0, 0));
    EXPECT_LT(cancel.x(), action.x());
    alert.close();
}

} // namespace
