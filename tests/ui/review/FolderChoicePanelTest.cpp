#include "ui/design/AppTranslations.h"
#include "ui/review/FolderChoicePanel.h"

#include "common/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(FolderChoicePanelTest, RefusesMissingFilesAndFoldersMadeWhileThePanelStood)
{
    QTemporaryDir folder;
    const QString existing = folder.filePath(QStringLiteral("甲案"));
    ASSERT_TRUE(QDir().mkpath(existing));
    QFile file(folder.filePath(QStringLiteral("a.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(isAcceptableChosenFolder(folder.filePath(QStringLiteral("不存在")), QDateTime::currentDateTime()));
    EXPECT_FALSE(isAcceptableChosenFolder(folder.filePath(QStringLiteral("a.pdf")), QDateTime::currentDateTime()));

    const QString made = folder.filePath(QStringLiteral("新建文件夹"));
    ASSERT_TRUE(QDir().mkpath(made));
    const QDateTime madeAt = QFileInfo(made).birthTime();
    if (!madeAt.isValid())
        GTEST_SKIP() << "this file system keeps no birth times";
    const QDateTime openedAt = madeAt; // the panel opened, then the folder was made in it

    EXPECT_TRUE(isAcceptableChosenFolder(existing, QFileInfo(existing).birthTime().addMSecs(1)));
    EXPECT_FALSE(isAcceptableChosenFolder(made, openedAt));
}

TEST(FolderChoicePanelTest, QtsDialogSpeaksChineseShowsTheMessageAndStartsAtTheCurrentChoice)
{
    AppTranslations::installQtTranslations();
    QTemporaryDir folder;
    const QString current = folder.filePath(QStringLiteral("案件根目录"));
    ASSERT_TRUE(QDir().mkpath(current + QStringLiteral("/甲案")));
    QWidget parent;
    parent.resize(900, 700);
    parent.show();
    std::optional<std::optional<QString>> answer;
    chooseFolderWithPanel(&parent,
                          {.title = QStringLiteral("选择案件根目录"), .prompt = QStringLiteral("选择并扫描"),
                           .message = QStringLiteral("仅在本机索引已有案件文件夹。"), .startFolder = current},
                          [&](std::optional<QString> chosen) { answer = chosen; });
    auto *panel = parent.findChild<QFileDialog *>(QStringLiteral("folderChoicePanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(QDir(panel->directory()).canonicalPath(), QDir(current).canonicalPath());
    const auto *message = panel->findChild<QLabel *>(QStringLiteral("choicePanelMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), QStringLiteral("仅在本机索引已有案件文件夹。"));
    QStringList buttons;
    for (const QPushButton *button : panel->findChildren<QPushButton *>())
        buttons.append(button->text());
    EXPECT_TRUE(buttons.contains(QStringLiteral("取消"))) << buttons.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("选择并扫描")));

    static_cast<QDialog *>(panel)->accept(); // as the confirm button does
    ASSERT_TRUE(answer.has_value());
    ASSERT_TRUE(answer->has_value());
    EXPECT_EQ(QDir(**answer).canonicalPath(), QDir(current).canonicalPath());
}

} // namespace
