/*
 * Checks the scan button's texts and state as plain results of their input, with no widget
 * involved. One table drives helpText, which picks a sentence from the calendar authorisation and
 * the reason the store is busy. The other drives make, which gives title, symbol, spinner, enabled
 * state and help. The second test compares the help with helpText for the same input, so the
 * wording itself is spelled out in the first table alone.
 */
#include "ui/calendar/ArchivedSummonsScanButtonContent.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using Status = CalendarAuthorizationStatus;

struct HelpRow {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores.
    const char *name;
    Status status;
    std::optional<QString> blockReason;
    const char *expected;
};

// Defined above both tables because their rows copy it during static initialisation, which runs in
// order of definition within a file.
const QString archiving = QStringLiteral("正在归档送达文书；完成后可扫描已归档传票。");

// The busy reason counts only with full access, where it replaces the usual sentence word for
// word. A denied calendar reads the same with or without it, and a status cast from 9 must read
// like `restricted`.
const HelpRow helpRows[] = {
    {"notDetermined", Status::notDetermined, std::nullopt, "尚未授予日历完全访问；点击后会请求授权。"},
    {"restricted", Status::restricted, std::nullopt, "日历账户限制了日历访问；请检查账户权限或隐私设置。"},
    {"unknownStatusReadsAsRestricted", Status(9), std::nullopt, "日历账户限制了日历访问；请检查账户权限或隐私设置。"},
    {"denied", Status::denied, std::nullopt, "日历访问已被拒绝；请先在日历账户中重新允许。"},
    {"deniedIgnoresBusyStore", Status::denied, archiving, "日历访问已被拒绝；请先在日历账户中重新允许。"},
    {"fullAccessIdle", Status::fullAccess, std::nullopt, "只读取已归档案件现有 PDF；不重新下载，也不改变归档状态"},
    {"fullAccessWhileArchiving", Status::fullAccess, archiving, "正在归档送达文书；完成后可扫描已归档传票。"},
    {"writeOnly", Status::writeOnly, std::nullopt, "当前仅允许写入，无法查重；请先授予日历完全访问。"},
};

class ScanButtonHelpTest : public testing::TestWithParam<HelpRow> {};

TEST_P(ScanButtonHelpTest, MatchesTable)
{
    const HelpRow &row = GetParam();
    EXPECT_EQ(ArchivedSummonsScanButtonContent::helpText(row.status, row.blockReason), QString::fromUtf8(row.expected));
}

INSTANTIATE_TEST_SUITE_P(Rows, ScanButtonHelpTest, testing::ValuesIn(helpRows),
                         [](const testing::TestParamInfo<HelpRow> &info) { return info.param.name; });

struct ButtonRow {
    const char *name;
    ArchivedSummonsScanButtonContent::Input input;
    const char *title;
    bool showsSpinner;
    bool isEnabled;
};

// Fields a row leaves out keep their defaults. Scanning disables the button and gives one title in
// both sizes; the compact flag changes the title only when no scan runs.
const ButtonRow buttonRows[] = {
    {"idle", {.authorizationStatus = Status::fullAccess}, "扫描已归档传票", false, true},
    {"idleCompact", {.authorizationStatus = Status::fullAccess, .isCompact = true}, "补扫传票", false, true},
    {"scanning", {.authorizationStatus = Status::fullAccess, .isScanning = true}, "扫描中", true, false},
    {"scanningCompact", {.authorizationStatus = Status::fullAccess, .isScanning = true, .isCompact = true}, "扫描中", true,
     false},
    // Missing access and a busy store leave the button to the store, which asks or refuses.
    {"writeOnlyStaysEnabled", {.authorizationStatus = Status::writeOnly}, "扫描已归档传票", false, true},
    {"busyStoreStaysEnabled", {.authorizationStatus = Status::fullAccess, .blockReason = archiving}, "扫描已归档传票",
     false, true},
    // The account dialog is open: a second press would ask again.
    {"accountDialogOpen", {.authorizationStatus = Status::notDetermined, .isCheckingCalendarAccess = true},
     "扫描已归档传票", false, false},
};

class ScanButtonContentTest : public testing::TestWithParam<ButtonRow> {};

TEST_P(ScanButtonContentTest, MatchesTable)
{
    const ButtonRow &row = GetParam();
    const ArchivedSummonsScanButtonContent content = ArchivedSummonsScanButtonContent::make(row.input);
    EXPECT_EQ(content.title, QString::fromUtf8(row.title));
    // The spinner takes the symbol's place, so a row with a spinner expects an empty symbol name.
    EXPECT_EQ(content.symbol, row.showsSpinner ? QString() : QStringLiteral("doc.text.magnifyingglass"));
    EXPECT_EQ(content.showsSpinner, row.showsSpinner);
    EXPECT_EQ(content.isEnabled, row.isEnabled);
    EXPECT_EQ(content.help, ArchivedSummonsScanButtonContent::helpText(row.input.authorizationStatus, row.input.blockReason));
}

INSTANTIATE_TEST_SUITE_P(Rows, ScanButtonContentTest, testing::ValuesIn(buttonRows),
                         [](const testing::TestParamInfo<ButtonRow> &info) { return info.param.name; });

} // namespace
