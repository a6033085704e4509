#include "ui/design/AppTranslations.h"
#include "ui/review/FolderChoicePanel.h"

#include "common/TestMount.h"
#include "common/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Generous waits for what must happen.
constexpr int happensMilliseconds = 60000;

// The shown panel of `parent`, once there is one.
QFileDialog *shownPanel(const QWidget &parent)
{
    QFileDialog *panel = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            panel = parent.findChild<QFileDialog *>(QStringLiteral("folderChoicePanel"));
            return panel && panel->isVisible();
        },
        happensMilliseconds);
    return shown ? panel : nullptr;
}

bool showsFolder(const QFileDialog &panel, const QString &folder)
{
    return QDir(panel.directory()).canonicalPath() == QDir(folder).canonicalPath();
}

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
    QFileDialog *panel = shownPanel(parent);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return showsFolder(*panel, current); }, happensMilliseconds))
        << panel->directory().path().toStdString();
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

// The folder a panel would start in lies on a share whose server stopped answering.
enum class StoppedFolder { startFolder, folderALastPanelWasLeftIn };

struct StoppedFolderRow {
    const char *name;
    StoppedFolder folder;
    // Whether the share is mounted in the home folder, where the panel then starts.
    bool mountedInHome = false;
    // Whether the share answers again while the panel stands untouched, instead of a folder being chosen
    // elsewhere: the panel then moves to its start folder.
    bool answersAgain = false;
};

const StoppedFolderRow stoppedFolderRows[] = {
    {.name = "startFolder", .folder = StoppedFolder::startFolder},
    {.name = "folderALastPanelWasLeftIn", .folder = StoppedFolder::folderALastPanelWasLeftIn},
    {.name = "startFolderOnAShareMountedInHome", .folder = StoppedFolder::startFolder, .mountedInHome = true},
    {.name = "startFolderOnAShareThatAnswersAgain", .folder = StoppedFolder::startFolder, .answersAgain = true},
};

class StoppedFolderTest : public testing::TestWithParam<StoppedFolderRow> {};

TEST_P(StoppedFolderTest, ThePanelOpensAtHomeWithoutTheWindowWaitingAndAFolderElsewhereCanBeChosen)
{
    const QString reason = TestMount::unavailableReason(TestMount::Kind::stalling);
    if (!reason.isEmpty())
        GTEST_SKIP() << "no test mount on this machine: " << reason.toStdString();
    QTemporaryDir folder;
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("backing/案件根目录"))));
    const QString elsewhere = folder.filePath(QStringLiteral("本地案件"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString mountPoint = GetParam().mountedInHome ? QDir::homePath() + QStringLiteral("/共享")
                                                        : folder.filePath(QStringLiteral("share"));
    TestMount share(TestMount::Kind::stalling, folder.filePath(QStringLiteral("backing")), mountPoint);
    ASSERT_TRUE(share.isMounted()) << share.skipReason().toStdString();
    const QString onTheShare = share.path() + QStringLiteral("/案件根目录");
    QWidget parent;
    parent.resize(900, 700);
    parent.show();
    const FolderPanelRequest request{.title = QStringLiteral("选择案件根目录"), .prompt = QStringLiteral("选择并扫描")};

    if (GetParam().folder == StoppedFolder::folderALastPanelWasLeftIn) {
        FolderPanelRequest there = request;
        there.startFolder = onTheShare;
        chooseFolderWithPanel(&parent, there, [](std::optional<QString>) {});
        QFileDialog *earlier = shownPanel(parent);
        ASSERT_NE(earlier, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return showsFolder(*earlier, onTheShare); }, happensMilliseconds));
        const QPointer<QFileDialog> going(earlier);
        earlier->reject();
        ASSERT_TRUE(QTest::qWaitFor([&] { return going.isNull(); }, happensMilliseconds));
    }

    // Longer than every wait here: a panel that waits for the share does not open before the test ends.
    share.stall(std::chrono::seconds(2 * happensMilliseconds / 1000));
    FolderPanelRequest asked = request;
    if (GetParam().folder == StoppedFolder::startFolder)
        asked.startFolder = onTheShare;
    std::optional<std::optional<QString>> answer;
    QElapsedTimer asking;
    asking.start();
    chooseFolderWithPanel(&parent, asked, [&](std::optional<QString> chosen) { answer = chosen; });
    EXPECT_LT(asking.elapsed(), 10000) << "the window's thread waited for the share";
    // Pressed again while the first waits for the look at its start: still one panel.
    if (!asked.startFolder.isEmpty())
        chooseFolderWithPanel(&parent, asked, [](std::optional<QString>) {});
    QFileDialog *panel = shownPanel(parent);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(parent.findChildren<QFileDialog *>().size(), 1);
    EXPECT_TRUE(showsFolder(*panel, QDir::homePath())) << panel->directory().path().toStdString();
    if (GetParam().answersAgain) {
        share.release();
        EXPECT_TRUE(QTest::qWaitFor([&] { return showsFolder(*panel, onTheShare); }, happensMilliseconds))
            << panel->directory().path().toStdString();
        panel->reject();
        return;
    }

    // Typed, as a user may: whatever the panel's name field holds is the choice.
    auto *name = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(elsewhere);
    static_cast<QDialog *>(panel)->accept(); // as the confirm button does
    ASSERT_TRUE(answer.has_value());
    ASSERT_TRUE(answer->has_value());
    EXPECT_EQ(QDir(**answer).canonicalPath(), QDir(elsewhere).canonicalPath());
    // The panel goes without the window waiting for what it was still reading.
    QElapsedTimer going;
    going.start();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(200);
    EXPECT_LT(going.elapsed(), 10000) << "the window's thread waited for the panel to go";
    share.release();
}

INSTANTIATE_TEST_SUITE_P(Rows, StoppedFolderTest, testing::ValuesIn(stoppedFolderRows),
                         [](const testing::TestParamInfo<StoppedFolderRow> &info) { return info.param.name; });

// Qt's file dialogs of all the user's programs share one memory file: its sidebar and its recent folders (the
// 查找范围 list) name places on a share whose server stopped answering, beside places that answer.
struct StoppedPlaceRow {
    const char *name;
    // Whether the memory names the share's mount point itself rather than a folder on the share.
    bool namesTheShareItself = false;
    // Whether the panel would start on the share too.
    bool startsOnTheShare = false;
};

const StoppedPlaceRow stoppedPlaceRows[] = {
    {.name = "aFolderOnTheShare"},
    {.name = "theShareItself", .namesTheShareItself = true},
    {.name = "aFolderOnTheShareWhereThePanelStarts", .startsOnTheShare = true},
};

class StoppedPlaceTest : public testing::TestWithParam<StoppedPlaceRow> {};

QString urlOf(const QString &path)
{
    return QUrl::fromLocalFile(path).toString();
}

// The entries of `list` that `original` holds, in their order.
QStringList onlyThoseOf(const QStringList &list, const QStringList &original)
{
    QStringList kept;
    for (const QString &entry : list)
        if (original.contains(entry))
            kept.append(entry);
    return kept;
}

TEST_P(StoppedPlaceTest, ThePanelOpensAndAnswersWithThePlacesThatAnswerAndTheMemoryKeepsThemAll)
{
    const QString reason = TestMount::unavailableReason(TestMount::Kind::stalling);
    if (!reason.isEmpty())
        GTEST_SKIP() << "no test mount on this machine: " << reason.toStdString();
    QTemporaryDir folder;
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("backing/案件根目录"))));
    const QString elsewhere = folder.filePath(QStringLiteral("本地案件"));
    const QString recent = folder.filePath(QStringLiteral("近期"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QDir().mkpath(recent));
    // Mounted a folder further down: typing the folder elsewhere lists its folder, which holds no mount point.
    TestMount share(TestMount::Kind::stalling, folder.filePath(QStringLiteral("backing")),
                    folder.filePath(QStringLiteral("mnt/share")));
    ASSERT_TRUE(share.isMounted()) << share.skipReason().toStdString();
    const QString onTheShare =
        GetParam().namesTheShareItself ? share.path() : share.path() + QStringLiteral("/案件根目录");
    const QStringList shortcuts{QStringLiteral("file:"), urlOf(QDir::homePath()), urlOf(onTheShare),
                                urlOf(elsewhere)};
    const QStringList history{urlOf(recent), urlOf(onTheShare)};
    // Panels of earlier tests have gone: each writes the memory as it goes.
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
            const QWidgetList windows = QApplication::topLevelWidgets();
            return std::none_of(windows.cbegin(), windows.cend(),
                                [](const QWidget *window) { return qobject_cast<const QFileDialog *>(window); });
        },
        happensMilliseconds));
    {
        QSettings memory(QSettings::UserScope, QStringLiteral("QtProject"));
        memory.remove(QStringLiteral("FileDialog"));
        // As Qt's dialog saves it: without the sidebar's width it restores neither list.
        memory.setValue(QStringLiteral("FileDialog/sidebarWidth"), 120);
        memory.setValue(QStringLiteral("FileDialog/lastVisited"), urlOf(onTheShare));
        memory.setValue(QStringLiteral("FileDialog/shortcuts"), shortcuts);
        memory.setValue(QStringLiteral("FileDialog/history"), history);
    }
    QWidget parent;
    parent.resize(900, 700);
    parent.show();
    int ticks = 0;
    QTimer ticking;
    QObject::connect(&ticking, &QTimer::timeout, [&] { ++ticks; });
    ticking.start(10);

    // Every verdict below falls well before the share's hold runs out: a window's thread that waited for the
    // share gets there only once it has.
    share.stall(std::chrono::seconds(2 * happensMilliseconds / 1000));
    QElapsedTimer held;
    held.start();
    const auto stillHeld = [&] { return held.elapsed() < happensMilliseconds; };
    FolderPanelRequest request{.title = QStringLiteral("选择案件根目录"), .prompt = QStringLiteral("选择并扫描")};
    if (GetParam().startsOnTheShare)
        request.startFolder = onTheShare;
    std::optional<std::optional<QString>> answer;
    chooseFolderWithPanel(&parent, request, [&](std::optional<QString> chosen) { answer = chosen; });
    QFileDialog *panel = shownPanel(parent);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(stillHeld()) << "the window's thread waited for the share";
    EXPECT_TRUE(showsFolder(*panel, QDir::homePath())) << panel->directory().path().toStdString();
    const int ticksAtOpening = ticks;
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks > ticksAtOpening + 5; }, happensMilliseconds));
    const QList<QUrl> sidebar = panel->sidebarUrls();
    EXPECT_TRUE(sidebar.contains(QUrl::fromLocalFile(elsewhere))) << QUrl::toStringList(sidebar).join(u' ').toStdString();
    EXPECT_TRUE(sidebar.contains(QUrl::fromLocalFile(QDir::homePath())));
    EXPECT_FALSE(sidebar.contains(QUrl::fromLocalFile(onTheShare)));

    // The 查找范围 list opens, with the recent folder that answers.
    auto *lookIn = panel->findChild<QComboBox *>(QStringLiteral("lookInCombo"));
    ASSERT_NE(lookIn, nullptr);
    lookIn->showPopup();
    EXPECT_TRUE(stillHeld()) << "the window's thread waited for the share";
    EXPECT_TRUE(lookIn->view()->isVisible());
    EXPECT_GE(lookIn->findText(QDir::toNativeSeparators(recent)), 0);
    EXPECT_LT(lookIn->findText(QDir::toNativeSeparators(onTheShare)), 0);
    lookIn->hidePopup();

    // A folder elsewhere is typed, as a user may, and chosen.
    auto *name = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(elsewhere);
    static_cast<QDialog *>(panel)->accept(); // as the confirm button does
    ASSERT_TRUE(answer.has_value());
    ASSERT_TRUE(answer->has_value());
    EXPECT_EQ(QDir(**answer).canonicalPath(), QDir(elsewhere).canonicalPath());
    const QPointer<QFileDialog> going(panel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return going.isNull(); }, happensMilliseconds));
    EXPECT_TRUE(stillHeld()) << "the window's thread waited for the share";

    // The memory file, as another program reads it, keeps every place it had, in its order.
    QSettings(QSettings::UserScope, QStringLiteral("QtProject")).sync();
    const QString copy = folder.filePath(QStringLiteral("QtProject.conf"));
    ASSERT_TRUE(QFile::copy(QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName(), copy));
    QSettings kept(copy, QSettings::IniFormat);
    EXPECT_EQ(kept.value(QStringLiteral("FileDialog/shortcuts")).toStringList(), shortcuts);
    const QStringList keptHistory = kept.value(QStringLiteral("FileDialog/history")).toStringList();
    EXPECT_EQ(onlyThoseOf(keptHistory, history), history) << keptHistory.join(u' ').toStdString();
    // What the panel saved of its own: where it was left, the home folder, as the last one and a recent one.
    EXPECT_EQ(kept.value(QStringLiteral("FileDialog/lastVisited")).toString(), urlOf(QDir::homePath()));
    EXPECT_EQ(keptHistory.size(), history.size() + 1) << keptHistory.join(u' ').toStdString();
    share.release();
}

INSTANTIATE_TEST_SUITE_P(Rows, StoppedPlaceTest, testing::ValuesIn(stoppedPlaceRows),
                         [](const testing::TestParamInfo<StoppedPlaceRow> &info) { return info.param.name; });

} // namespace
