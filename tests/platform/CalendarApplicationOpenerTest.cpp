/*
 * Checks which way the opener takes to show a calendar: the desktop's handler first, then the
 * iCloud web page if the account's server belongs to iCloud. Three callbacks stand in for the
 * handler lookup, the program launcher and the browser, and they record what was tried. Each row
 * runs through both the direct and the background call, which must give the same outcome.
 */
#include "platform/workspace/CalendarApplicationOpener.h"

#include "common/TestSupport.h"

#include <QCoroTask>
#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

using Outcome = CalendarApplicationOpener::Outcome;

// One situation on the desktop and what should come of it. launcherStarts matters only with a
// handler, and webOpens only when a web calendar is tried.
struct OpenerRow {
    const char *name;
    bool hasHandler;
    bool launcherStarts;
    const char *accountServer;
    const char *expectedWebCalendar; // nullptr: none tried
    Outcome expected;
    bool webOpens = true;
};

const OpenerRow openerRows[] = {
    {"desktopHandlerWins", true, true, "https://caldav.icloud.com/", nullptr, Outcome::opened},
    {"noHandlerICloudWeb", false, false, "https://p42-caldav.icloud.com/", "https://www.icloud.com/calendar/", Outcome::opened},
    {"noHandlerICloudChina", false, false, "https://caldav.icloud.com.cn/", "https://www.icloud.com.cn/calendar/", Outcome::opened},
    {"handlerFailsFallsBackToWeb", true, false, "https://caldav.icloud.com/", "https://www.icloud.com/calendar/", Outcome::opened},
    {"noHandlerWebFails", false, false, "https://caldav.icloud.com/", "https://www.icloud.com/calendar/", Outcome::failed, false},
    {"noHandlerOtherServerHasNoApplication", false, false, "https://cloud.example.org/remote.php/dav/", nullptr, Outcome::noApplication},
    {"noHandlerNoAccountHasNoApplication", false, false, "", nullptr, Outcome::noApplication},
    {"lookalikeHostIsNotICloud", false, false, "https://icloud.com.evil.example/", nullptr, Outcome::noApplication},
    {"handlerFailsOtherServer", true, false, "https://cloud.example.org/remote.php/dav/", nullptr, Outcome::failed},
};

class CalendarApplicationOpenerTest : public testing::TestWithParam<OpenerRow> {};

TEST_P(CalendarApplicationOpenerTest, OpensWhatTheDesktopAndTheAccountAllow)
{
    const OpenerRow &row = GetParam();
    // A desktop file where the lookup of applications finds it.
    const QString applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    // The file written here bears the ID that the lookup callback returns below, so the two names
    // must change together.
    QDir().mkpath(applications);
    writeTestFile(applications + QStringLiteral("/test-calendar.desktop"), "[Desktop Entry]\nType=Application\n");

    QStringList launched;
    QList<QUrl> opened;
    const CalendarApplicationOpener opener(
        [&]() -> std::optional<QString> {
            return row.hasHandler ? std::optional(QStringLiteral("test-calendar.desktop")) : std::nullopt;
        },
        [&](const QString &program, const QStringList &arguments) {
            launched.append(program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')));
            return row.launcherStarts;
        },
        [&](const QUrl &url) {
            opened.append(url);
            return row.webOpens;
        });

    // Both ways of opening, at once and with the handler looked up off the main thread, agree.
    for (const bool inBackground : {false, true}) {
        // Emptied for each pass, or the second would see the first one's URL too and fail the
        // comparison with a one-item list.
        launched.clear();
        opened.clear();
        const QUrl server(QString::fromUtf8(row.accountServer));
        // waitFor runs an event loop until the task is done, so both lists are complete before
        // they are checked.
        const Outcome result = inBackground ? QCoro::waitFor(opener.openInBackground(server)) : opener.open(server);
        EXPECT_EQ(result, row.expected) << inBackground;
        if (row.expectedWebCalendar) {
            EXPECT_EQ(opened, QList<QUrl>{QUrl(QString::fromUtf8(row.expectedWebCalendar))});
        } else {
            EXPECT_TRUE(opened.isEmpty());
        }
        // A handler is launched whenever there is one, even if starting it then fails.
        EXPECT_EQ(launched.isEmpty(), !row.hasHandler);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, CalendarApplicationOpenerTest, testing::ValuesIn(openerRows),
                         [](const testing::TestParamInfo<OpenerRow> &info) { return info.param.name; });

} // namespace
