// A window holding the inbox with its detail beside the settings, on the screens' store fixture and with
// the look a launch sets, for an assistive-technology client to read while both are rebuilt. It says
// "window up" once shown; then each line on its standard input is a round: it selects another task (a
// detail of another arrangement and length) and every second round moves the window's breakpoint, which
// lays the detail and the settings page out anew, and it says "round done" once both have. It ends with
// 0 when its input ends. The event loop runs throughout, so a client's requests are answered between
// and during the rounds.
//
// usage: tessarune_test_accessible_window
// Reads the home from HOME and the XDG variables; the display and the buses from the environment.

#include "ui/common/UiStoreFixture.h"

#include "app/ApplicationLook.h"
#include "platform/update/SoftwareUpdater.h"
#include "platform/update/UpdateFeedConfiguration.h"
#include "store/DeliveryStore.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/inbox/InboxView.h"
#include "ui/services/SoftwareUpdateController.h"
#include "ui/settings/SettingsView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QSettings>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

void say(const char *line)
{
    std::printf("tessarune-accessible-window: %s\n", line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tessarune-accessible-window"));
    const ApplicationLook look;

    UiStoreFixture fixture;
    const UiStoreFixture::Tasks &tasks = fixture.tasks();
    const QList<QUuid> selections {tasks.preliminarilyIgnored, tasks.pendingReviewNoMatch, tasks.downloaded,
                                   tasks.completedWithHearing, tasks.finallyIgnored, tasks.archiveFailed};
    const QList<ResponsiveLayoutMetrics> breakpoints {ResponsiveLayoutMetrics::forWidth(1400),
                                                      ResponsiveLayoutMetrics::forWidth(1000)};
    LayoutMetricsSource metrics(breakpoints.first());
    SoftwareUpdateController updater(
        std::make_unique<SoftwareUpdater>(UpdateFeedConfiguration{}, QStringLiteral("0.1.0"),
                                          std::make_shared<QSettings>(QDir::home().filePath(QStringLiteral("updates.ini")),
                                                                      QSettings::IniFormat),
                                          nullptr, SoftwareUpdater::Installer(), QString()),
        false);

    QWidget window;
    auto *row = new QHBoxLayout(&window);
    row->addWidget(new InboxView(fixture.store(), metrics, InboxScope::all), 2);
    row->addWidget(new SettingsView(fixture.store(), updater, metrics), 1);
    window.resize(1600, 900);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, 30000))
        return 3;
    say("window up");

    // The event loop runs throughout, as the program's does: the client's requests are answered at once.
    int round = 0;
    QFile input;
    if (!input.open(0, QIODevice::ReadOnly | QIODevice::Unbuffered))
        return 4;
    QSocketNotifier commands(input.handle(), QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        if (input.readLine().isEmpty()) {
            commands.setEnabled(false);
            QApplication::quit();
            return;
        }
        fixture.store().setSelectedTaskID(selections.at(round % selections.size()));
        if (round % 2 == 1)
            metrics.setMetrics(breakpoints.at((round / 2) % breakpoints.size()));
        ++round;
        // Said once the screens have rebuilt and laid themselves out anew, which they do in posted events.
        QTimer::singleShot(0, [] {
            QCoreApplication::sendPostedEvents();
            say("round done");
        });
    });
    return QApplication::exec();
}
