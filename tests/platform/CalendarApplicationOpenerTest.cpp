#include "platform/workspace/CalendarApplicationOpener.h"

#include "common/TestSupport.h"

#include <QCoroTask>
#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

struct OpenerRow {
    const char *name;
    bool hasHandler;
    bool launcherStarts;
    const char *accountServer;
    const char *expectedWebCalendar; // nullptr: none opened
    bool expectedOpened;
};

const OpenerRow openerRows[] = {
    {"desktopHandlerWins", true, true, "https://caldav.icloud.com/", nullptr, true},
    {"noHandlerICloudWeb", false, false, "https://p42-caldav.icloud.com/", "https://www.icloud.com/calendar/", true},
    {"noHandlerICloudChina", false, false, "https://caldav.icloud.com.cn/", "https://www.icloud.com.cn/calendar/", true},
    {"handlerFailsFallsBackToWeb", true, false, "https://caldav.icloud.com/", "https://www.icloud.com/calendar/", true},
    {"noHandlerOtherServerOpensNothing", false, false, "https://cloud.example.org/remote.php/dav/", nullptr, false},
    {"noHandlerNoAccountOpensNothing", false, false, "", nullptr, false},
    {"lookalikeHostIsNotICloud", false, false, "https://icloud.com.evil.example/", nullptr, false},
};

class CalendarApplicationOpenerTest : public testing::TestWithParam<OpenerRow> {};

TEST_P(CalendarApplicationOpenerTest, OpensWhatTheDesktopAndTheAccountAllow)
{
    const OpenerRow &row = GetParam();
    // A desktop file where the lookup of applications finds it.
    const QString applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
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
            return true;
        });

    // Both ways of opening, at once and with the handler looked up off the main thread, agree.
    for (const bool inBackground : {false, true}) {
        launched.clear();
        opened.clear();
        const QUrl server(QString::fromUtf8(row.accountServer));
        const bool result = inBackground ? QCoro::waitFor(opener.openInBackground(server)) : opener.open(server);
        EXPECT_EQ(result, row.expectedOpened) << inBackground;
        if (row.expectedWebCalendar)
            EXPECT_EQ(opened, QList<QUrl>{QUrl(QString::fromUtf8(row.expectedWebCalendar))});
        else
            EXPECT_TRUE(opened.isEmpty());
        EXPECT_EQ(launched.isEmpty(), !row.hasHandler);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, CalendarApplicationOpenerTest, testing::ValuesIn(openerRows),
                         [](const testing::TestParamInfo<OpenerRow> &info) { return info.param.name; });

} // namespace
