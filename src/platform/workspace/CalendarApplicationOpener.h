#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// Opens the calendar application: the desktop's handler of text/calendar; without one, the web
// calendar of an iCloud account; otherwise nothing.
class CalendarApplicationOpener
{
public:
    // Runs a program detached; whether it started.
    using Launcher = std::function<bool(const QString &program, const QStringList &arguments)>;
    // The desktop file of the default text/calendar handler, if any ("org.gnome.Calendar.desktop").
    using HandlerLookup = std::function<std::optional<QString>()>;
    using URLOpener = std::function<bool(const QUrl &)>;

    enum class Outcome {
        opened,
        // The desktop has no handler of text/calendar, and the account has no web calendar.
        noApplication,
        // A handler or the web calendar was there, but did not open.
        failed,
    };

    CalendarApplicationOpener();
    CalendarApplicationOpener(HandlerLookup handlerLookup, Launcher launcher, URLOpener openURL);

    // `accountServer` is the calendar account's server, empty without an account.
    Outcome open(const QUrl &accountServer) const;
    // The same, with the desktop's handler looked up off the main thread: the window never waits for it.
    // Holds nothing of this opener across the wait, so the opener may go meanwhile.
    QCoro::Task<Outcome> openInBackground(QUrl accountServer) const;

    // The web calendar of an iCloud CalDAV server (including the China-mainland host); none for others.
    static std::optional<QUrl> webCalendarURL(const QUrl &accountServer);

private:
    static Outcome openWith(const std::optional<QString> &handler, const QUrl &accountServer, const Launcher &launcher,
                         const URLOpener &openURL);

    HandlerLookup m_handlerLookup;
    Launcher m_launcher;
    URLOpener m_openURL;
};
