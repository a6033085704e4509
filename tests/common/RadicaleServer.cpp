#include "RadicaleServer.h"

#include "common/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <signal.h>
#include <sys/prctl.h>

RadicaleServer::RadicaleServer(QString userName, QString password)
    : m_userName(std::move(userName))
    , m_password(std::move(password))
{
}

RadicaleServer::~RadicaleServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool RadicaleServer::isInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("radicale")).isEmpty();
}

QString RadicaleServer::userFolder() const
{
    return m_folder.filePath(QStringLiteral("storage/collection-root/") + m_userName);
}

void RadicaleServer::writeUsers()
{
    writeTestFile(m_folder.filePath(QStringLiteral("users")), (m_userName + QLatin1Char(':') + m_password + QLatin1Char('\n')).toUtf8());
}

void RadicaleServer::setPassword(const QString &password)
{
    m_password = password;
    writeUsers();
}

QString RadicaleServer::start()
{
    if (!m_folder.isValid())
        return QStringLiteral("no temporary folder");
    // The packaged launcher runs the system Python that has the radicale module, whatever python3
    // comes first on PATH.
    const QStringList command {QStandardPaths::findExecutable(QStringLiteral("radicale"))};

    writeUsers();
    QDir().mkpath(userFolder());
    // First match wins: the principal and its own calendars are writable, "readonly-…" ones are not.
    writeTestFile(m_folder.filePath(QStringLiteral("rights")), QByteArrayLiteral(
        "[root]\nuser: .+\ncollection:\npermissions: R\n"
        "[principal]\nuser: .+\ncollection: {user}\npermissions: RW\n"
        "[readonly]\nuser: .+\ncollection: {user}/readonly-[^/]*\npermissions: r\n"
        "[calendars]\nuser: .+\ncollection: {user}/[^/]+\npermissions: rw\n"));

    // Tests run in parallel: another server may take the probed port first, so try a few.
    QString failure;
    for (int attempt = 0; attempt < 5; ++attempt) {
        failure = startOnFreePort(command);
        if (failure.isEmpty())
            return {};
    }
    return failure;
}

QString RadicaleServer::startOnFreePort(const QStringList &command)
{
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return QStringLiteral("no free loopback port");
        m_port = probe.serverPort();
    }
    writeTestFile(m_folder.filePath(QStringLiteral("config")), QStringLiteral(
        "[server]\nhosts = 127.0.0.1:%1\n"
        "[auth]\ntype = htpasswd\nhtpasswd_filename = %2\nhtpasswd_encryption = plain\ndelay = 0\n"
        "[rights]\ntype = from_file\nfile = %3\n"
        "[storage]\nfilesystem_folder = %4\n"
        "[logging]\nlevel = critical\n")
        .arg(m_port)
        .arg(m_folder.filePath(QStringLiteral("users")), m_folder.filePath(QStringLiteral("rights")),
             m_folder.filePath(QStringLiteral("storage")))
        .toUtf8());

    // The server dies with the test process, whatever way it ends.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start(command.first(), command.mid(1) + QStringList {QStringLiteral("--config"), m_folder.filePath(QStringLiteral("config"))});
    if (!m_process.waitForStarted(5000))
        return QStringLiteral("radicale did not start: ") + m_process.errorString();

    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        if (m_process.state() == QProcess::NotRunning)
            return QStringLiteral("radicale exited at start");
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        if (socket.waitForConnected(200))
            return {};
        QThread::msleep(50);
    }
    m_process.kill();
    m_process.waitForFinished(5000);
    return QStringLiteral("radicale did not answer");
}

void RadicaleServer::addCalendar(const QString &collection, const QString &displayName, std::optional<QColor> color)
{
    QJsonObject properties {{QStringLiteral("tag"), QStringLiteral("VCALENDAR")},
                            {QStringLiteral("D:displayname"), displayName}};
    if (color)
        properties.insert(QStringLiteral("ICAL:calendar-color"), color->name(QColor::HexRgb).toUpper() + QStringLiteral("FF"));
    writeTestFile(userFolder() + QLatin1Char('/') + collection + QStringLiteral("/.Radicale.props"),
                  QJsonDocument(properties).toJson(QJsonDocument::Compact));
}

QList<QByteArray> RadicaleServer::storedEvents(const QString &collection) const
{
    QList<QByteArray> events;
    const QDir folder(userFolder() + QLatin1Char('/') + collection);
    for (const QString &name : folder.entryList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name))
        events.append(readTestFile(folder.filePath(name)));
    return events;
}

QStringList RadicaleServer::collections() const
{
    return QDir(userFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

std::optional<QString> RadicaleServer::storedColor(const QString &collection) const
{
    const QJsonObject properties =
        QJsonDocument::fromJson(readTestFile(userFolder() + QLatin1Char('/') + collection + QStringLiteral("/.Radicale.props")))
            .object();
    const QString color = properties.value(QStringLiteral("ICAL:calendar-color")).toString();
    return color.isEmpty() ? std::nullopt : std::optional(color);
}
