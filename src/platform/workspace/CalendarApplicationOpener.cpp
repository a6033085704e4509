/*
 * Finds the desktop's handler of text/calendar and tries to start it, first through gio with the
 * full path of its desktop file, then through gtk-launch with its bare ID; if neither starts, the
 * iCloud page that fits the account's server is opened. The blocking and the background entry
 * differ only in where the lookup runs, and both end in one static step that reads no member.
 * Lookup, launch and link opening are passed in as functions, so each can be replaced.
 */
#include "CalendarApplicationOpener.h"

#include "platform/workspace/WorkspaceOpener.h"

#include <QCoroFuture>
#include <QProcess>
#include <QtConcurrent>
#include <QStandardPaths>

namespace {

constexpr int lookupTimeoutMilliseconds = 3000;

// Blocks the calling thread until xdg-mime answers or the three seconds are over, which is why
// openInBackground runs it on a pool thread.
std::optional<QString> defaultCalendarHandler()
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                             QStringLiteral("text/calendar")});
    // waitForFinished is also false when the program could not start, so a desktop without
    // xdg-mime ends here as having no handler; the kill ends a query that outlived its time.
    if (!query.waitForFinished(lookupTimeoutMilliseconds) || query.exitStatus() != QProcess::NormalExit
        || query.exitCode() != 0) {
        query.kill();
        return std::nullopt;
    }
    // The output ends in a line break, which would defeat the suffix test below. Empty output
    // fails that test and so counts as no handler.
    const QString desktopFile = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
    // A handler named but not installed cannot be launched.
    if (!desktopFile.endsWith(QLatin1String(".desktop"))
        || QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopFile).isEmpty())
        return std::nullopt;
    return desktopFile;
}

bool launchDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

bool hostIsWithin(const QString &host, const QString &domain)
{
    // The added dot keeps "myicloud.com" out while "caldav.icloud.com" matches "icloud.com". The
    // comparison is case-sensitive, so the caller lowers the host first.
    return host == domain || host.endsWith(QLatin1Char('.') + domain);
}

} // namespace

CalendarApplicationOpener::CalendarApplicationOpener()
    : CalendarApplicationOpener(defaultCalendarHandler, launchDetached, WorkspaceOpener::openURL)
{
}

CalendarApplicationOpener::CalendarApplicationOpener(HandlerLookup handlerLookup, Launcher launcher,
                                                     URLOpener openURL)
    : m_handlerLookup(std::move(handlerLookup)), m_launcher(std::move(launcher)), m_openURL(std::move(openURL))
{
}

CalendarApplicationOpener::Outcome CalendarApplicationOpener::open(const QUrl &accountServer) const
{
    return openWith(m_handlerLookup ? m_handlerLookup() : std::nullopt, accountServer, m_launcher, m_openURL);
}

QCoro::Task<CalendarApplicationOpener::Outcome> CalendarApplicationOpener::openInBackground(QUrl accountServer) const
{
    // Copied into the coroutine before it first suspends: after the co_await this object may be
    // gone, so no member may be read from there on.
    const HandlerLookup lookup = m_handlerLookup;
    const Launcher launcher = m_launcher;
    const URLOpener openURL = m_openURL;
    QFuture<std::optional<QString>> finding =
        QtConcurrent::run([lookup]() -> std::optional<QString> { return lookup ? lookup() : std::nullopt; });
    const std::optional<QString> handler = co_await finding;
    co_return openWith(handler, accountServer, launcher, openURL);
}

CalendarApplicationOpener::Outcome CalendarApplicationOpener::openWith(const std::optional<QString> &handler,
                                                                      const QUrl &accountServer, const Launcher &launcher,
                                                                      const URLOpener &openURL)
{
    if (handler && launcher) {
        const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, *handler);
        if (!path.isEmpty() && launcher(QStringLiteral("gio"), {QStringLiteral("launch"), path}))
            return Outcome::opened;
        // "org.gnome.Calendar.desktop" becomes "org.gnome.Calendar". The chop removes eight
        // characters unchecked, so a handler lookup must give a name with that suffix, as the
        // default one does.
        QString applicationID = *handler;
        applicationID.chop(int(qstrlen(".desktop")));
        if (launcher(QStringLiteral("gtk-launch"), {applicationID}))
            return Outcome::opened;
    }
    // Reached without a handler and also after both launches failed. Once there is a web address
    // the outcome is opened or failed, so noApplication needs both to be absent.
    if (const std::optional<QUrl> web = webCalendarURL(accountServer))
        return openURL && openURL(*web) ? Outcome::opened : Outcome::failed;
    return handler ? Outcome::failed : Outcome::noApplication;
}

std::optional<QUrl> CalendarApplicationOpener::webCalendarURL(const QUrl &accountServer)
{
    const QString host = accountServer.host().toLower();
    if (accountServer.scheme() != QLatin1String("https") || host.isEmpty())
        return std::nullopt;
    // A host such as "caldav.icloud.com.cn" does not end in ".icloud.com", so the two tests
    // exclude each other and their order is free.
    if (hostIsWithin(host, QStringLiteral("icloud.com.cn")))
        return QUrl(QStringLiteral("https://www.icloud.com.cn/calendar/"));
    if (hostIsWithin(host, QStringLiteral("icloud.com")))
        return QUrl(QStringLiteral("https://www.icloud.com/calendar/"));
    return std::nullopt;
}
