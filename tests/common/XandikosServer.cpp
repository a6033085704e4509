#include "XandikosServer.h"

#include "common/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <signal.h>
#include <sys/prctl.h>

XandikosServer::XandikosServer(QString userName, QString password)
    : m_userName(std::move(userName))
    , m_password(std::move(password))
{
}

XandikosServer::~XandikosServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool XandikosServer::isInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("xandikos")).isEmpty();
}

QString XandikosServer::userFolder() const
{
    return m_folder.filePath(QStringLiteral("storage/user/calendars"));
}

QString XandikosServer::start()
{
    if (!m_folder.isValid())
        return QStringLiteral("no temporary folder");
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xandikos"));
    // Tests run in parallel: another server may take the probed port first, so try a few.
    QString failure;
    for (int attempt = 0; attempt < 5; ++attempt) {
        failure = startOnFreePort(program);
        if (failure.isEmpty())
            return {};
    }
    return failure;
}

QString XandikosServer::startOnFreePort(const QString &program)
{
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return QStringLiteral("no free loopback port");
        m_port = probe.serverPort();
    }
    // The server dies with the test process, whatever way it ends. It logs every request; the log
    // stays in the temporary folder.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(m_folder.filePath(QStringLiteral("server.log")));
    m_process.start(program, {QStringLiteral("--directory"), m_folder.filePath(QStringLiteral("storage")),
                              QStringLiteral("--autocreate"), QStringLiteral("--listen-address"),
                              QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QString::number(m_port)});
    if (!m_process.waitForStarted(5000))
        return QStringLiteral("xandikos did not start: ") + m_process.errorString();

    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        if (m_process.state() == QProcess::NotRunning)
            return QStringLiteral("xandikos exited at start: ")
                   + QString::fromUtf8(readTestFile(m_folder.filePath(QStringLiteral("server.log"))).right(400));
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        if (socket.waitForConnected(200))
            return {};
        QThread::msleep(50);
    }
    m_process.kill();
    m_process.waitForFinished(5000);
    return QStringLiteral("xandikos did not answer");
}

QList<QByteArray> XandikosServer::storedEvents(const QString &collection) const
{
    QList<QByteArray> events;
    const QDir folder(userFolder() + QLatin1Char('/') + collection);
    for (const QString &name : folder.entryList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name))
        events.append(readTestFile(folder.filePath(name)));
    return events;
}

QStringList XandikosServer::collections() const
{
    // Hidden entries are the server's own (its git repository).
    return QDir(userFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

std::optional<QString> XandikosServer::storedColor(const QString &collection) const
{
    const QSettings properties(userFolder() + QLatin1Char('/') + collection + QStringLiteral("/.xandikos"),
                               QSettings::IniFormat);
    const QString color = properties.value(QStringLiteral("DEFAULT/color")).toString();
    return color.isEmpty() ? std::nullopt : std::optional(color);
}
