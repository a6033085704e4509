/*
 * Checks the wording that depends on whether an account's server belongs to iCloud: the account's
 * name, the dialog texts and the messages of HearingCalendarServiceError. For iCloud the exact
 * sentences are compared; for other servers the texts must leave out the iCloud name and give the
 * host or account name instead. The checks work on strings and URLs alone, with no server or
 * dialog.
 */
#include "hearing/HearingCalendarServiceError.h"
#include "platform/calendar/CalendarAccountDialogTexts.h"
#include "platform/calendar/CalendarAccountName.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

namespace {
struct AccountRow {
    const char *name;
    const char *server; // nullptr: no account connected yet
    const char *accountName;
    bool isICloud;
};

// The rows sit at the edges of the host match. No account counts as iCloud, and upper case in the
// host makes no difference. "caldav.icloud.com.cn" contains "icloud.com", so a substring search
// would accept it, and "caldav.noticloud.com" ends in "icloud.com", so a suffix test without the
// leading dot would accept that one.
const AccountRow accountRows[] = {
    {.name = "noAccountYet", .server = nullptr, .accountName = "iCloud", .isICloud = true},
    {.name = "iCloudServer", .server = "https://caldav.icloud.com/", .accountName = "iCloud", .isICloud = true},
    {.name = "iCloudPartition", .server = "https://p07-caldav.ICLOUD.com/", .accountName = "iCloud", .isICloud = true},
    {.name = "iCloudChinaMainland", .server = "https://caldav.icloud.com.cn/", .accountName = "caldav.icloud.com.cn", .isICloud = false},
    {.name = "radicaleOnLoopback", .server = "http://127.0.0.1:5232/", .accountName = "127.0.0.1", .isICloud = false},
    {.name = "lookalikeDomain", .server = "https://caldav.noticloud.com/", .accountName = "caldav.noticloud.com", .isICloud = false},
};

// A missing server becomes an empty optional rather than an empty QUrl, which keeps "no account"
// apart from an unusable address.
std::optional<QUrl> serverOf(const AccountRow &row)
{
    return row.server ? std::optional(QUrl(QString::fromUtf8(row.server))) : std::nullopt;
}

class CalendarAccountNameTest : public testing::TestWithParam<AccountRow> {};
}

TEST_P(CalendarAccountNameTest, NamesICloudOnlyForICloud)
{
    const AccountRow &row = GetParam();
    EXPECT_EQ(CalendarAccountName::isICloud(serverOf(row)), row.isICloud);
    EXPECT_EQ(CalendarAccountName::of(serverOf(row)), QString::fromUtf8(row.accountName));
}

INSTANTIATE_TEST_SUITE_P(Rows, CalendarAccountNameTest, testing::ValuesIn(accountRows),
                         [](const testing::TestParamInfo<AccountRow> &info) { return info.param.name; });

TEST(CalendarAccountDialogTextsTest, AnICloudServerKeepsItsWordsAndAnyOtherReadsNoAppleWord)
{
    // Compares the whole struct, so a change to any of the iCloud texts shows up here.
    EXPECT_EQ(CalendarAccountDialogTexts::forServer(QStringLiteral("https://caldav.icloud.com/")),
              (CalendarAccountDialogTexts{
                  .userPlaceholder = QStringLiteral("Apple ID"),
                  .passwordLabel = QStringLiteral("App 专用密码"),
                  .passwordPlaceholder = QStringLiteral("在 appleid.apple.com 生成的 App 专用密码"),
                  .explanation = QStringLiteral("泰萨伦需要完全访问你的 iCloud 日历，才能查重并写入开庭日程。"
                                                "密码只保存在系统密钥环中。")}));
    for (const QString &server : {QStringLiteral("http://127.0.0.1:5232/"), QStringLiteral("https://dav.example.org/cal")}) {
        const CalendarAccountDialogTexts texts = CalendarAccountDialogTexts::forServer(server);
        // Checks each text on its own, so a failure prints the one that still carries an Apple
        // term.
        for (const QString &text : {texts.userPlaceholder, texts.passwordLabel, texts.passwordPlaceholder, texts.explanation}) {
            EXPECT_FALSE(text.contains(QStringLiteral("iCloud"), Qt::CaseInsensitive)) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("Apple"), Qt::CaseInsensitive)) << text.toStdString();
        }
        // Only the host has to appear: for the second server that is "dav.example.org", without
        // the scheme or the path.
        EXPECT_TRUE(texts.explanation.contains(QUrl(server).host())) << texts.explanation.toStdString();
    }
}

TEST(CalendarAccountWordsTest, ServiceSentencesNameTheAccount)
{
    using Case = HearingCalendarServiceError::Case;
    // Without an account name the messages speak of iCloud.
    EXPECT_EQ(HearingCalendarServiceError(Case::iCloudAccountUnavailable).message(),
              QStringLiteral("未找到可用于新建“开庭”日历的 iCloud 日历账户；请先登录 iCloud 并开启日历同步。"));
    // The second argument is the cause, which ends up after the colon.
    EXPECT_EQ(HearingCalendarServiceError(Case::calendarCreationFailed, QStringLiteral("超时")).message(),
              QStringLiteral("无法在 iCloud 中新建“开庭”日历：超时"));
    for (const Case errorCase : {Case::iCloudAccountUnavailable, Case::calendarCreationFailed}) {
        // The cause is left empty here, so the account name in the message can only come from the
        // third argument.
        const QString message = HearingCalendarServiceError(errorCase, {}, QStringLiteral("dav.example.org")).message();
        EXPECT_FALSE(message.contains(QStringLiteral("iCloud"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("dav.example.org"))) << message.toStdString();
    }
}
