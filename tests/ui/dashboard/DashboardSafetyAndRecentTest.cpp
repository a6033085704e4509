/*
 * Checks the three dashboard rows on the state of messages, case directory and audit, and the
 * search in the recent deliveries. A safety row shows what its service has reported, and before
 * any report it falls back to a text chosen from the settings. The search goes in steps: the typed
 * text becomes a query, the query picks positions in the task list, and the same query then
 * decides the heading and the text for an empty list.
 */
#include "common/TestSupport.h"
#include "ui/dashboard/DashboardSafetyState.h"
#include "ui/dashboard/RecentDeliveries.h"

#include <gtest/gtest.h>

namespace {

struct SafetyRowCase {
    const char *name;
    DashboardSafetyInput input;
    const char *messagesDetail;
    const char *caseDirectoryDetail;
    const char *auditDetail;
    // Colour and symbol are checked for the messages row alone; the other two rows are checked by
    // their detail. The failed state occurs in the table just for the case directory, so its look
    // has a test of its own below.
    AppPalette::Token messagesColor;
    const char *messagesSymbol;
};

// Before a check has reported, permission changes the words but not the look: startUp and
// authorisedNotYetChecked share colour and symbol. messagesDatabaseReadable counts as permission
// for the messages alone, so the case directory still asks for its own. Once a state is reported
// the settings no longer matter, as checkingIgnoresSettings shows.
const SafetyRowCase safetyRows[] = {
    {"startUp", {}, "需要授权", "需要授权", "等待检查", AppPalette::informational, "minus.circle"},
    {"authorisedNotYetChecked",
     {.settings = {.messagesAccessEnabled = true, .caseDirectoryAccessEnabled = true}},
     "已授权，等待检查", "已授权，等待索引", "等待检查", AppPalette::informational, "minus.circle"},
    {"readableDatabaseChosenBeforeARestart", {.messagesDatabaseReadable = true}, "已授权，等待检查", "需要授权",
     "等待检查", AppPalette::informational, "minus.circle"},
    {"checkingIgnoresSettings",
     {.messages = ServiceConnectionState::checking(), .caseDirectory = ServiceConnectionState::checking(),
      .audit = ServiceConnectionState::checking(), .settings = {.messagesAccessEnabled = true}},
     "正在检查", "正在检查", "正在检查", AppPalette::brand, "arrow.triangle.2.circlepath"},
    {"availableShowsStoreDetail",
     {.messages = ServiceConnectionState::available(QStringLiteral("只读连接正常；未导入短信")),
      .caseDirectory = ServiceConnectionState::available(QStringLiteral("已索引 3 个案件目录")),
      .audit = ServiceConnectionState::available(QStringLiteral("最小字段日志已就绪"))},
     "只读连接正常；未导入短信", "已索引 3 个案件目录", "最小字段日志已就绪", AppPalette::positive,
     "checkmark.circle.fill"},
    {"permissionRequiredIsBrandNotWarning",
     {.messages = ServiceConnectionState::permissionRequired(QStringLiteral("需要选择 Messages 数据库")),
      .caseDirectory = ServiceConnectionState::failed(QStringLiteral("目录不可读"))},
     "需要选择 Messages 数据库", "目录不可读", "等待检查", AppPalette::brand, "exclamationmark.circle.fill"},
};

class DashboardSafetyTest : public testing::TestWithParam<SafetyRowCase> {};

TEST_P(DashboardSafetyTest, MatchesTable)
{
    const SafetyRowCase &row = GetParam();
    const QList<DashboardSafetyRow> rows = dashboardSafetyRows(row.input);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0).title, QStringLiteral("12368 短信"));
    EXPECT_EQ(rows.at(1).title, QStringLiteral("案件目录"));
    EXPECT_EQ(rows.at(2).title, QStringLiteral("本地审计"));
    EXPECT_EQ(rows.at(0).state.detail, QString::fromUtf8(row.messagesDetail));
    EXPECT_EQ(rows.at(1).state.detail, QString::fromUtf8(row.caseDirectoryDetail));
    EXPECT_EQ(rows.at(2).state.detail, QString::fromUtf8(row.auditDetail));
    EXPECT_EQ(rows.at(0).state.color, row.messagesColor);
    EXPECT_EQ(rows.at(0).state.symbol, QString::fromUtf8(row.messagesSymbol));
}

INSTANTIATE_TEST_SUITE_P(Rows, DashboardSafetyTest, testing::ValuesIn(safetyRows),
                         [](const testing::TestParamInfo<SafetyRowCase> &info) { return info.param.name; });

TEST(DashboardSafetyStateTest, FailedIsNegative)
{
    // A failure brings its own detail, x, so the second text, y, must not appear in the result.
    const DashboardSafetyState state =
        DashboardSafetyState::from(ServiceConnectionState::failed(QStringLiteral("x")), QStringLiteral("y"));
    EXPECT_EQ(state, (DashboardSafetyState {QStringLiteral("x"), QStringLiteral("xmark.circle.fill"),
                                            AppPalette::negative}));
}

// The third task has a party name but no case number, court or document. It is therefore found
// when there is no query, and a search for its party 李四 must find nothing.
QList<DeliveryTask> recentTasks()
{
    return {
        {.courtName = QStringLiteral("上海市浦东新区人民法院"), .caseNumber = QStringLiteral("(2024)沪0115民初1号"),
         .partyNames = QStringList {QStringLiteral("张三")}},
        {.courtName = QStringLiteral("北京互联网法院"), .caseNumber = QStringLiteral("(2024)京0491民初2号"),
         .documents = {{.name = QStringLiteral("Judgment-Final.pdf")}}},
        {.partyNames = QStringList {QStringLiteral("李四")}},
    };
}

struct SearchRow {
    const char *name;
    const char *searchText;
    // Positions in the list from recentTasks(), in list order.
    QList<qsizetype> positions;
    const char *headingDetail;
    const char *emptyTitle;
};

// Blanks around the text are dropped, and blanks alone are no search. Full-width brackets and
// digits match their ASCII forms, so （2024）沪０１１５ finds (2024)沪0115民初1号. 法院 is part of both court
// names and finds 0 and 1.
const SearchRow searchRows[] = {
    {"emptyListsEverything", "", {0, 1, 2}, "按收到时间排序", "尚无送达事项"},
    {"blanksAreNoSearch", "   ", {0, 1, 2}, "按收到时间排序", "尚无送达事项"},
    {"caseNumberTrimmed", "  沪0115 ", {0}, "找到 1 项", "没有匹配的送达事项"},
    {"caseNumberFullWidth", "（2024）沪０１１５", {0}, "找到 1 项", "没有匹配的送达事项"},
    {"court", "法院", {0, 1}, "找到 2 项", "没有匹配的送达事项"},
    {"documentNameIgnoresCase", "judgment-final", {1}, "找到 1 项", "没有匹配的送达事项"},
    {"partyNamesAreNotSearched", "李四", {}, "找到 0 项", "没有匹配的送达事项"},
};

class RecentSearchTest : public testing::TestWithParam<SearchRow> {};

TEST_P(RecentSearchTest, MatchesTable)
{
    const SearchRow &row = GetParam();
    // The calls below get this query and not the typed text, so three blanks reach them as no
    // search and the heading names the sort order instead of a number found.
    const QString query = RecentDeliveries::query(QString::fromUtf8(row.searchText));
    const QList<qsizetype> positions = RecentDeliveries::filteredPositions(recentTasks(), query);
    EXPECT_EQ(positions, row.positions);
    // The number comes from the positions just found, which keeps the heading in step with the
    // list.
    EXPECT_EQ(RecentDeliveries::headingDetail(query, positions.size()), QString::fromUtf8(row.headingDetail));
    EXPECT_EQ(RecentDeliveries::emptyState(query).title, QString::fromUtf8(row.emptyTitle));
}

INSTANTIATE_TEST_SUITE_P(Rows, RecentSearchTest, testing::ValuesIn(searchRows),
                         [](const testing::TestParamInfo<SearchRow> &info) { return info.param.name; });

TEST(RecentDeliveriesTest, EmptyStates)
{
    EXPECT_EQ(RecentDeliveries::emptyState({}),
              (RecentDeliveries::EmptyState {QStringLiteral("tray"), QStringLiteral("尚无送达事项"),
                                             QStringLiteral("点击“处理新收”检查上次成功处理后新到的 12368 短信。")}));
    // The table above already covers the title shown when a search finds nothing, so just the
    // symbol and the detail are checked here.
    EXPECT_EQ(RecentDeliveries::emptyState(QStringLiteral("x")).symbol, QStringLiteral("magnifyingglass"));
    EXPECT_EQ(RecentDeliveries::emptyState(QStringLiteral("x")).detail, QStringLiteral("可尝试输入完整案号或法院名称。"));
}

} // namespace
