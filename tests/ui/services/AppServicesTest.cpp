/*
 * Checks the services behind the UI without opening a window: version texts, the names of the
 * connection guides, the fallback order when opening system settings, and change signals of the
 * update controller. The version and navigator cases are tables run as parameterised tests, one
 * test per row. The navigator gets callbacks in place of the desktop, and the controller works on
 * a settings file in a temporary folder.
 */
#include "platform/update/SoftwareUpdater.h"
#include "ui/services/AppVersionInfo.h"
#include "ui/services/DataConnectionGuidance.h"
#include "ui/services/SoftwareUpdateController.h"
#include "ui/services/SystemSettingsNavigator.h"

#include "common/TestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// `name` becomes part of the gtest name, so it must be unique in the table and use only letters,
// digits and underscores. The expected texts are UTF-8 and are converted as such in the test.
struct VersionRow {
    const char *name;
    std::optional<QVariantMap> info;
    const char *shortVersion;
    const char *buildNumber;
};

// These keys must stay above the table: objects in one source file are initialised in order, and
// the rows copy them.
const QString shortKey = QStringLiteral("CFBundleShortVersionString");
const QString buildKey = QStringLiteral("CFBundleVersion");

// The two values fall back separately: with only a build number the result is "开发版" and "57".
// Surrounding blanks go, so " 1.4.2\n" gives "1.4.2". The number 142 is not accepted, although
// QVariant could convert it to text.
const VersionRow versionRows[] = {
    {"trimmedWithBlanksAndLineBreak", QVariantMap{{shortKey, QStringLiteral(" 1.4.2\n")}, {buildKey, QStringLiteral("\t57 ")}},
     "1.4.2", "57"},
    {"noDictionary", std::nullopt, "开发版", "—"},
    {"emptyDictionary", QVariantMap{}, "开发版", "—"},
    {"blankValues", QVariantMap{{shortKey, QStringLiteral("  \n")}, {buildKey, QString()}}, "开发版", "—"},
    {"notStrings", QVariantMap{{shortKey, 142}, {buildKey, QVariantList{57}}}, "开发版", "—"},
    {"onlyBuild", QVariantMap{{buildKey, QStringLiteral("57")}}, "开发版", "57"},
};

class VersionTextTest : public testing::TestWithParam<VersionRow> {};

TEST_P(VersionTextTest, MatchesTable)
{
    const VersionRow &row = GetParam();
    EXPECT_EQ(AppVersionInfo::shortVersion(row.info), QString::fromUtf8(row.shortVersion));
    EXPECT_EQ(AppVersionInfo::buildNumber(row.info), QString::fromUtf8(row.buildNumber));
}

INSTANTIATE_TEST_SUITE_P(Rows, VersionTextTest, testing::ValuesIn(versionRows),
                         [](const testing::TestParamInfo<VersionRow> &info) { return info.param.name; });

// Does not clash with the parameterised tests, whose suite name carries the prefix "Rows/".
TEST(VersionTextTest, DisplayVersionIsTheBuildsShortVersionAfterV)
{
    // Compares with the value computed from the running bundle, so the test holds whatever version
    // is built.
    EXPECT_EQ(AppVersionInfo::displayVersion(),
              QStringLiteral("v") + AppVersionInfo::shortVersion(AppVersionInfo::mainBundleInfo()));
    EXPECT_TRUE(AppVersionInfo::displayVersion().startsWith(QLatin1Char('v')));
}

TEST(DataConnectionGuidanceTest, RawValuesAreExact)
{
    EXPECT_EQ(dataConnectionGuidance(QStringLiteral("calendar")), DataConnectionGuidance::calendar);
    EXPECT_EQ(dataConnectionGuidance(QStringLiteral("messages")), DataConnectionGuidance::messages);
    // Matching is case-sensitive, and unknown or empty text gives no value instead of a default.
    EXPECT_EQ(dataConnectionGuidance(QStringLiteral("Calendar")), std::nullopt);
    EXPECT_EQ(dataConnectionGuidance(QString()), std::nullopt);
    EXPECT_EQ(rawValue(DataConnectionGuidance::messages), QStringLiteral("messages"));
}

// One scenario: which link the desktop accepts, what the counterpart answers if asked, and how far
// the navigator is expected to get.
struct NavigatorRow {
    const char *name;
    DataConnectionGuidance guidance;
    int acceptedCall;    // 1-based call the opener accepts; 0: none
    SystemSettingsNavigator::Outcome counterpartOutcome; // what the counterpart reports when reached
    int expectedCalls;
    SystemSettingsNavigator::Outcome expectedOutcome;
    bool expectedCounterpart;
};

using Outcome = SystemSettingsNavigator::Outcome;

// With acceptedCall 2 the first link is refused, the second opens and the counterpart is not
// asked. With 0 both links are refused and the counterpart's outcome becomes the result, so a
// cancelled choice is reported as cancelled, not failed. Where a link opens, the row's counterpart
// outcome has no effect.
const NavigatorRow navigatorRows[] = {
    {"calendarGeneralPageOpens", DataConnectionGuidance::calendar, 2, Outcome::failed, 2, Outcome::opened, false},
    {"refusesEverythingNoCounterpart", DataConnectionGuidance::calendar, 0, Outcome::failed, 2, Outcome::failed, true},
    {"firstLinkOpens", DataConnectionGuidance::messages, 1, Outcome::failed, 1, Outcome::opened, false},
    {"messagesFallsBackToTheFileChoice", DataConnectionGuidance::messages, 0, Outcome::opened, 2, Outcome::opened,
     true},
    {"cancelledFileChoiceIsNoFailure", DataConnectionGuidance::messages, 0, Outcome::cancelled, 2, Outcome::cancelled,
     true},
    {"calendarFallsBackToTheAccountDialog", DataConnectionGuidance::calendar, 0, Outcome::opened, 2, Outcome::opened,
     true},
};

class NavigatorTest : public testing::TestWithParam<NavigatorRow> {};

TEST_P(NavigatorTest, TriesTheLinksInOrderThenTheCounterpart)
{
    const NavigatorRow &row = GetParam();
    QList<QUrl> calls;
    QList<DataConnectionGuidance> counterparts;
    const SystemSettingsNavigator navigator(
        [&](const QUrl &url) {
            calls.append(url);
            // The URL is appended first, so the size is the 1-based number of this call. It is at
            // least 1 and thus never equals 0, the value for no acceptance.
            return calls.size() == row.acceptedCall;
        },
        [&](DataConnectionGuidance guidance) {
            counterparts.append(guidance);
            return row.counterpartOutcome;
        });

    EXPECT_EQ(navigator.open(row.guidance), row.expectedOutcome);
    EXPECT_EQ(calls.size(), row.expectedCalls);
    // The calls must be the leading part of the candidate list, which proves the order and that
    // nothing is tried after a link opens.
    EXPECT_EQ(calls, SystemSettingsNavigator::candidateURLs(row.guidance).mid(0, row.expectedCalls));
    EXPECT_EQ(counterparts.size(), row.expectedCounterpart ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, NavigatorTest, testing::ValuesIn(navigatorRows),
                         [](const testing::TestParamInfo<NavigatorRow> &info) { return info.param.name; });

TEST(NavigatorTest, CandidatesAreTheFixedLinksInOrder)
{
    EXPECT_EQ(SystemSettingsNavigator::candidateURLs(DataConnectionGuidance::calendar),
              (QList<QUrl>{QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Calendars")),
                           QUrl(QStringLiteral("x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension"))}));
    EXPECT_EQ(SystemSettingsNavigator::candidateURLs(DataConnectionGuidance::messages).first(),
              QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles")));
    // This desktop has no such settings links; the default opener never hands them on.
    EXPECT_FALSE(SystemSettingsNavigator::defaultOpenURL(
        SystemSettingsNavigator::candidateURLs(DataConnectionGuidance::calendar).first()));
}

TEST(SoftwareUpdateControllerTest, SettingTheCurrentValueAnnouncesNothing)
{
    // Declared first so that the folder is removed only after the controller and the settings
    // using it are gone.
    QTemporaryDir folder;
    // The test keeps its share of the settings to read back what was stored.
    const auto settings = std::make_shared<QSettings>(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    SoftwareUpdateController controller(
        std::make_unique<SoftwareUpdater>(UpdateFeedConfiguration{}, QStringLiteral("1.0"), settings, nullptr,
                                          SoftwareUpdater::Installer(), folder.filePath(QStringLiteral("updates"))),
        false);
    // Must be attached before the first setter call, as a spy counts only signals sent after its
    // creation.
    QSignalSpy willChange(&controller, &SoftwareUpdateController::willChange);
    EXPECT_FALSE(controller.updater().isStarted());

    // The value starts as false, so this call changes nothing. The calls false, true, true, false
    // leave the count at 0, 1, 1 and 2: one signal per real change.
    controller.setAutomaticallyChecksForUpdates(false);
    EXPECT_EQ(willChange.count(), 0);
    controller.setAutomaticallyChecksForUpdates(true);
    EXPECT_EQ(willChange.count(), 1);
    EXPECT_TRUE(controller.automaticallyChecksForUpdates());
    controller.setAutomaticallyChecksForUpdates(true);
    EXPECT_EQ(willChange.count(), 1);
    controller.setAutomaticallyChecksForUpdates(false);
    EXPECT_EQ(willChange.count(), 2);
    EXPECT_FALSE(settings->value(SoftwareUpdater::automaticCheckKey()).toBool());
}

} // namespace
