/*
 * Starts Xvfb and then a session bus, and reads from each the one line that says how to reach it:
 * a display number and a bus address. Both go into the environment for the programs under test.
 * The first step to fail sets m_failure and returns, which leaves that environment empty. The
 * destructor stops whatever was started, in reverse order.
 */
#include "AccessibilityDesktop.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Starting a display or a bus takes well under a second; this bound only keeps a broken one from
// holding the test.
constexpr int startBound = 60000;

// The session bus starts the accessibility bus through this launcher when a client or a window asks.
const QString busLauncher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");

} // namespace

AccessibilityDesktop::AccessibilityDesktop()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString dbusDaemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    // The launcher is named by its full path, so it is checked directly and not searched for on
    // PATH.
    if (xvfb.isEmpty() || dbusDaemon.isEmpty() || !QFileInfo(busLauncher).isExecutable()) {
        m_failure = QStringLiteral("Xvfb, dbus-daemon or at-spi-bus-launcher is not installed (scripts/install-deps)");
        return;
    }
    // Xvfb picks a free display itself and says its number.
    const QString display = startAndReadLine(m_display, xvfb,
                                             {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                              QStringLiteral("0"), QStringLiteral("1920x1080x24"),
                                              QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (display.isEmpty()) {
        m_failure = QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(m_display.readAllStandardError());
        return;
    }
    const QString address = startAndReadLine(m_sessionBus, dbusDaemon,
                                             {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                              QStringLiteral("--print-address=1")});
    if (address.isEmpty()) {
        m_failure = QStringLiteral("dbus-daemon did not start: ")
                    + QString::fromLocal8Bit(m_sessionBus.readAllStandardError());
        // Xvfb is already running at this point; the destructor stops it.
        return;
    }
    m_environment = QProcessEnvironment::systemEnvironment();
    // Xvfb writes the bare number, so a line of "5" becomes ":5".
    m_environment.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + display);
    m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    // An inherited address would lead to the accessibility bus of the surrounding session; without
    // it, clients ask the new session bus.
    m_environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    // Together with the xcb platform set below, this keeps windows off a surrounding Wayland
    // session.
    m_environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
}

AccessibilityDesktop::~AccessibilityDesktop()
{
    for (QProcess *process : {&m_sessionBus, &m_display}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(startBound))
            process->kill();
        // Collects a process that was just killed; for one that has already finished it returns at
        // once.
        process->waitForFinished();
    }
}

QString AccessibilityDesktop::startAndReadLine(QProcess &process, const QString &program, const QStringList &arguments)
{
    process.start(program, arguments);
    if (!process.waitForStarted(startBound))
        return {};
    // Output can arrive without its line end, so one wait may not be enough. The bound applies to
    // each wait, not to the whole loop.
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(startBound))
            return {};
    }
    return QString::fromLocal8Bit(process.readLine()).trimmed();
}
