#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <ostream>

// A real CalDAV server the calendar tests run on loopback. The servers differ where the protocol lets
// them: Radicale keeps a calendar's colour and checks passwords, xandikos does neither.
class CalDAVTestServer
{
public:
    virtual ~CalDAVTestServer() = default;

    // Empty when the server answers; else why it could not be started.
    virtual QString start() = 0;
    virtual QString baseURL() const = 0;
    virtual QString userName() const = 0;
    virtual QString password() const = 0;
    // The URL of one of the user's calendar collections.
    virtual QString calendarURL(const QString &collection) const = 0;
    // Every stored event resource of a collection, as the server keeps it.
    virtual QList<QByteArray> storedEvents(const QString &collection) const = 0;
    // The collections of the user's calendar home, by name.
    virtual QStringList collections() const = 0;
    // The colour the server keeps for a collection, as it wrote it; none when it keeps none.
    virtual std::optional<QString> storedColor(const QString &collection) const = 0;
};

enum class CalDAVServerKind {
    radicale,
    xandikos,
};

// The kinds a parametrised test runs on, with their names for test names.
const QList<CalDAVServerKind> &calDAVServerKinds();
const char *nameOf(CalDAVServerKind kind);
void PrintTo(CalDAVServerKind kind, std::ostream *stream);

// Whether the server's program is installed; scripts/install-deps installs both.
bool isInstalled(CalDAVServerKind kind);
std::unique_ptr<CalDAVTestServer> makeCalDAVTestServer(CalDAVServerKind kind);
