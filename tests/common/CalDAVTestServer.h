#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <ostream>

// A real CalDAV server the calendar tests run on loopback, on a free port with its own storage, stopped
// (and never outliving the test process) when the object goes. The servers differ where the protocol
// lets them: Radicale keeps a calendar's colour and checks passwords, xandikos does neither.
class CalDAVTestServer
{
public:
    virtual ~CalDAVTestServer();

    // Empty when the server answers; else why it could not be started.
    QString start();
    QString baseURL() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }
    QString userName() const { return m_userName; }
    QString password() const { return m_password; }
    // The URL of one of the user's calendar collections.
    virtual QString calendarURL(const QString &collection) const = 0;
    // The folder holding the user's calendars as the server stores them.
    virtual QString userFolder() const = 0;
    // Every stored event resource of a collection, as the server keeps it.
    QList<QByteArray> storedEvents(const QString &collection) const;
    // The collections of the user's calendar home, by name.
    QStringList collections() const;
    // The colour the server keeps for a collection, as it wrote it; none when it keeps none.
    virtual std::optional<QString> storedColor(const QString &collection) const = 0;

protected:
    CalDAVTestServer(QString program, QString userName, QString password);

    // Writes what the server reads at start on m_port and gives its arguments.
    virtual QStringList startArguments() = 0;

    QTemporaryDir m_folder;
    QString m_password;
    int m_port = 0;

private:
    QString startOnFreePort(const QString &path);

    QString m_program;
    QProcess m_process;
    QString m_userName;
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
