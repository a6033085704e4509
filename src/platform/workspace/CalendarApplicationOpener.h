#pragma once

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

    CalendarApplicationOpener();
    CalendarApplicationOpener(HandlerLookup handlerLookup, Launcher launcher, URLOpener openURL);

    // `accountServer` is the calendar account's server, empty without an account. Whether something opened.
    bool open(const QUrl &accountServer) const;

    // The web calendar of an iCloud CalDAV server (including the China-mainland host); none for others.
    static std::optional<QUrl> webCalendarURL(const QUrl &accountServer);

private:
    HandlerLookup m_handlerLookup;
    Launcher m_launcher;
    URLOpener m_openURL;
};
