/*
 * Tests the free functions that turn connection states, progress, version data and account flags
 * into the words and button states of the settings page. No widget or store is built: the tests
 * hand over plain values and compare the result. connectionDetail is covered from three sides,
 * since the state's own text, a fixed text, reading counts and a chosen location can all shape
 * what it returns.
 */
#include "ui/settings/SettingsContent.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using Kind = ServiceConnectionState::Kind;

struct ConnectionRow {
    const char *name;
    ServiceConnectionState state;
    const char *badge;
    // Empty means the badge has no tint, as for the two states without a result yet.
    std::optional<AppPalette::Token> tint;
    // Either the caller's fixed text, 固定说明, or the text held in the state.
    const char *detail;
    const char *messagesButton;
    const char *calendarButton;
};

// Not checked and checking fall back to the fixed text; the other three show the text they were
// made with. Permission required is the one state that renames both buttons, to 查看授权. It shares
// its caution tint with failed, so the badge text is what tells the two apart.
const ConnectionRow connectionRows[] = {
    {"notChecked", ServiceConnectionState::notChecked(), "未检查", std::nullopt, "固定说明", "检查访问", "连接日历"},
    {"checking", ServiceConnectionState::checking(), "检查中", std::nullopt, "固定说明", "检查访问", "连接日历"},
    {"available", ServiceConnectionState::available(QStringLiteral("只读连接正常")), "可用", AppPalette::positive,
     "只读连接正常", "检查访问", "连接日历"},
    {"permissionRequired", ServiceConnectionState::permissionRequired(QStringLiteral("需要读取权限")), "需授权",
     AppPalette::caution, "需要读取权限", "查看授权", "查看授权"},
    {"failed", ServiceConnectionState::failed(QStringLiteral("未找到数据库")), "异常", AppPalette::caution, "未找到数据库",
     "检查访问", "连接日历"},
};

class ConnectionRowTest : public testing::TestWithParam<ConnectionRow> {};

TEST_P(ConnectionRowTest, BadgeDetailAndButtonTitles)
{
    const ConnectionRow &row = GetParam();
    EXPECT_EQ(connectionBadge(row.state.kind), (ConnectionBadge{QString::fromUtf8(row.badge), row.tint}));
    EXPECT_EQ(connectionDetail(row.state, QStringLiteral("固定说明")), QString::fromUtf8(row.detail));
    EXPECT_EQ(messagesButtonTitle(row.state.kind), QString::fromUtf8(row.messagesButton));
    EXPECT_EQ(calendarButtonTitle(row.state.kind), QString::fromUtf8(row.calendarButton));
}

INSTANTIATE_TEST_SUITE_P(Rows, ConnectionRowTest, testing::ValuesIn(connectionRows),
                         [](const testing::TestParamInfo<ConnectionRow> &info) { return info.param.name; });

struct ReadingDetailRow {
    const char *name;
    ServiceConnectionState state;
    // Files read, then files in total: {12, 68} yields 已读 12 / 68 份文书. Empty when no counts are
    // known.
    std::optional<CaseRootIndexingProgress> progress;
    const char *detail;
};

// Counts replace the text only in the checking state. Zero read still shows as 0 / 68, so zero is
// not treated as absent; a finished {68, 68} or a stray {1, 2} outside checking leaves the usual
// text in place.
const ReadingDetailRow readingDetailRows[] = {
    {"checkingWithoutCounts", ServiceConnectionState::checking(), std::nullopt, "固定说明"},
    {"checkingNoneRead", ServiceConnectionState::checking(), CaseRootIndexingProgress{0, 68}, "已读 0 / 68 份文书"},
    {"checkingSomeRead", ServiceConnectionState::checking(), CaseRootIndexingProgress{12, 68}, "已读 12 / 68 份文书"},
    {"availableKeepsItsText", ServiceConnectionState::available(QStringLiteral("已索引 3 个案件目录")),
     CaseRootIndexingProgress{68, 68}, "已索引 3 个案件目录"},
    {"notCheckedKeepsFixedText", ServiceConnectionState::notChecked(), CaseRootIndexingProgress{1, 2}, "固定说明"},
};

class ReadingDetailTest : public testing::TestWithParam<ReadingDetailRow> {};

TEST_P(ReadingDetailTest, ShowsReadCountsOnlyWhileChecking)
{
    const ReadingDetailRow &row = GetParam();
    EXPECT_EQ(connectionDetail(row.state, QStringLiteral("固定说明"), std::nullopt, row.progress), QString::fromUtf8(row.detail));
}

INSTANTIATE_TEST_SUITE_P(Rows, ReadingDetailTest, testing::ValuesIn(readingDetailRows),
                         [](const testing::TestParamInfo<ReadingDetailRow> &info) { return info.param.name; });

struct CaseRootRow {
    const char *name;
    CaseRootInput input;
    bool enabled;
};

// Each row after the first sets a single input, the rest keeping their defaults, so one running
// job is enough to block the choice. Of the two sync kinds here, syncing blocks while failed does
// not, which leaves the folder selectable after a failed sync.
const CaseRootRow caseRootRows[] = {
    {"idle", {}, true},
    {"archiving", {.hasActiveArchive = true}, false},
    {"downloading", {.hasActiveDownload = true}, false},
    {"processing", {.isProcessing = true}, false},
    {"syncing", {.syncKind = DeliverySyncState::Kind::syncing}, false},
    {"syncFailed", {.syncKind = DeliverySyncState::Kind::failed}, true},
    {"startUp", {.isPreparingLocalServices = true}, false},
};

class CaseRootButtonTest : public testing::TestWithParam<CaseRootRow> {};

TEST_P(CaseRootButtonTest, IsEnabledOnlyWhileNothingRuns)
{
    EXPECT_EQ(canChooseCaseRoot(GetParam().input), GetParam().enabled);
}

INSTANTIATE_TEST_SUITE_P(Rows, CaseRootButtonTest, testing::ValuesIn(caseRootRows),
                         [](const testing::TestParamInfo<CaseRootRow> &info) { return info.param.name; });

TEST(SettingsContentTest, DownloaderIsReadyOnlyWhenTheWebEngineCanStart)
{
    // The argument is the reason the engine cannot start: none means available, and a reason is
    // passed on unchanged as the failed text.
    EXPECT_EQ(downloaderState(std::nullopt), ServiceConnectionState::available(QStringLiteral("原生隔离下载内核已就绪")));
    EXPECT_EQ(downloaderState(QStringLiteral("缺少组件")), ServiceConnectionState::failed(QStringLiteral("缺少组件")));
}

TEST(SettingsContentTest, CalendarAccountActionsStandBesideARememberedAccount)
{
    EXPECT_EQ(calendarAccountActions(false), (CalendarAccountActions{}));
    EXPECT_EQ(calendarAccountActions(true), (CalendarAccountActions{.showsRecheck = true, .showsSignOut = true}));
}

TEST(SettingsContentTest, TheViewsMessageHidesTheStores)
{
    // The view's message wins when both are present, the store's shows when it stands alone, and
    // with neither the result is empty rather than a blank string.
    EXPECT_EQ(localDataMessageLine(QStringLiteral("视图"), QStringLiteral("存储")), QStringLiteral("视图"));
    EXPECT_EQ(localDataMessageLine(std::nullopt, QStringLiteral("存储")), QStringLiteral("存储"));
    EXPECT_EQ(localDataMessageLine(std::nullopt, std::nullopt), std::nullopt);
}

struct DiagnosticsRow {
    const char *name;
    std::optional<QVariantMap> info;
    const char *firstLine;
};

// An empty map, with neither key, still gives a full first line: 开发版 stands in for the version and
// a dash for the build.
const DiagnosticsRow diagnosticsRows[] = {
    {"versionAndBuild",
     QVariantMap{{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.4.2")},
                 {QStringLiteral("CFBundleVersion"), QStringLiteral("57")}},
     "泰萨伦 v1.4.2 · build 57"},
    {"neitherKey", QVariantMap{}, "泰萨伦 v开发版 · build —"},
};

class DiagnosticsTest : public testing::TestWithParam<DiagnosticsRow> {};

TEST_P(DiagnosticsTest, FiveLinesWithTheRunningSystemAndArchitecture)
{
    const QString text = diagnosticsText({.info = GetParam().info,
                                          .edition = QStringLiteral("邀请测试版"),
                                          .system = QStringLiteral("Debian GNU/Linux 12 (bookworm)"),
                                          .architecture = QStringLiteral("x86_64")});
    // Comparing the split list fixes the order and the number of lines at once; a trailing newline
    // would add a sixth, empty entry.
    EXPECT_EQ(text.split(QLatin1Char('\n')),
              (QStringList{QString::fromUtf8(GetParam().firstLine), QStringLiteral("发布通道：邀请测试版"),
                           QStringLiteral("系统：Debian GNU/Linux 12 (bookworm)"), QStringLiteral("架构：x86_64"),
                           QStringLiteral("说明：此诊断摘要不包含案号、当事人、文件路径或短信内容。")}));
    EXPECT_FALSE(text.endsWith(QLatin1Char('\n')));
    EXPECT_FALSE(text.contains(QStringLiteral("macOS")));
}

INSTANTIATE_TEST_SUITE_P(Rows, DiagnosticsTest, testing::ValuesIn(diagnosticsRows),
                         [](const testing::TestParamInfo<DiagnosticsRow> &info) { return info.param.name; });

// The two fallbacks are independent: a missing version becomes 开发版 while the build given, 9, is
// kept.
TEST(SettingsContentTest, IdentityVersionWithoutAShortVersion)
{
    EXPECT_EQ(identityVersionText(QVariantMap{{QStringLiteral("CFBundleVersion"), QStringLiteral("9")}}),
              QStringLiteral("v开发版 · build 9"));
}

TEST(SettingsContentTest, TheBoundarySheetNamesThisBuildsHostsAndDataFolder)
{
    const auto withFeed = invitationGuideSections({.dataFolder = QStringLiteral("/home/u/.local/share/泰萨伦"),
                                                   .updateFeedConfigured = true});
    ASSERT_EQ(withFeed.size(), 4);
    EXPECT_EQ(withFeed[0].items.size(), 2);
    EXPECT_EQ(withFeed[1].items.size(), 5);
    EXPECT_EQ(withFeed[2].items.size(), 3);
    EXPECT_EQ(withFeed[3].items.size(), 2);
    EXPECT_TRUE(withFeed[1].items[2].contains(QStringLiteral("/home/u/.local/share/泰萨伦")));
    EXPECT_TRUE(withFeed[1].items[3].contains(QStringLiteral("日历账户服务器")));
    EXPECT_TRUE(withFeed[1].items[3].contains(QStringLiteral("官网版本信息")));
    // Without a feed the same entry, the fourth of the second section, has to say that no update
    // source is configured.
    const auto withoutFeed = invitationGuideSections({.dataFolder = {}, .updateFeedConfigured = false});
    EXPECT_TRUE(withoutFeed[1].items[3].contains(QStringLiteral("未配置官网更新源")));
    for (const InvitationGuideSection &section : withFeed) {
        for (const QString &item : section.items)
            EXPECT_FALSE(item.contains(QStringLiteral("macOS")) || item.contains(QStringLiteral("系统设置"))) << item.toStdString();
    }
}

// The calendar password's store is named as every other screen names it.
TEST(SettingsContentTest, TheBoundarySheetNamesTheKeyringAsEveryScreenDoes)
{
    const auto sections = invitationGuideSections({.dataFolder = {}, .updateFeedConfigured = false});
    ASSERT_EQ(sections.size(), 4);
    // value returns an empty string past the end, so a shorter list fails the comparison instead
    // of indexing out of range.
    EXPECT_EQ(sections[2].items.value(2),
              QStringLiteral("日历：仅在识别到明确开庭日期和时间后，写入您连接的日历账户（iCloud 或其他 CalDAV 服务器）的“开庭”日历；密码只保存在系统密钥环中。"));
    EXPECT_EQ(sections[3].items.value(1),
              QStringLiteral("可随时在设置页“开庭日历”中退出日历账户（同时从系统密钥环删除密码），或删除所选的 Messages 数据库副本；反馈问题时请勿发送真实短信、签名链接或未脱敏文书。"));
    for (const InvitationGuideSection &section : sections) {
        // The screens call the store 密钥环; 钥匙环 is another word for a keyring and may not slip into
        // any item.
        for (const QString &item : section.items)
            EXPECT_FALSE(item.contains(QStringLiteral("钥匙环"))) << item.toStdString();
    }
}

} // namespace

TEST(SettingsContentTest, RowsNameTheFileAndFolderChosenThere)
{
    const ChosenLocation database {QStringLiteral("数据库文件"), QStringLiteral("/home/user/备份/sms.db")};
    // The location goes on a second line as its label, a full-width colon and the path, whichever
    // text the first line holds.
    EXPECT_EQ(connectionDetail(ServiceConnectionState::notChecked(), QStringLiteral("固定说明"), database),
              QStringLiteral("固定说明\n数据库文件：/home/user/备份/sms.db"));
    EXPECT_EQ(connectionDetail(ServiceConnectionState::available(QStringLiteral("已索引 3 个案件目录")), {},
                               ChosenLocation {QStringLiteral("案件根目录"), QStringLiteral("/home/user/案件")}),
              QStringLiteral("已索引 3 个案件目录\n案件根目录：/home/user/案件"));
    // No root in use: nothing to name.
    EXPECT_EQ(connectionDetail(ServiceConnectionState::notChecked(), QStringLiteral("固定说明"),
                               ChosenLocation {QStringLiteral("案件根目录"), QString()}),
              QStringLiteral("固定说明"));
}
