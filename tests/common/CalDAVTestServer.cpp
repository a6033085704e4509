/*
 * Runs a CalDAV server as a child process and reads its storage straight from disk, so that tests
 * can check what was kept without going through the protocol. start() makes up to five attempts;
 * each picks a port, lets the subclass write its configuration for it in startArguments(),
 * launches the program and polls until a connection is accepted. The functions at the end map a
 * server kind to its name, its installation check and its subclass.
 */
#include "CalDAVTestServer.h"

#include "common/RadicaleServer.h"
#include "common/TestSupport.h"
#include "common/XandikosServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <signal.h>
#include <sys/prctl.h>

CalDAVTestServer::CalDAVTestServer(QString program, QString userName, QString password)
    : m_password(std::move(password))
    , m_program(std::move(program))
    , m_userName(std::move(userName))
{
}

// The server is stopped here, before the members are destroyed, so its storage folder still exists
// while it shuts down.
CalDAVTestServer::~CalDAVTestServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString CalDAVTestServer::start()
{
    if (!m_folder.isValid())
        return QStringLiteral("no temporary folder");
    // The packaged launcher runs the system Python that has the server's module, whatever python3
    // comes first on PATH.
    const QString path = QStandardPaths::findExecutable(m_program);
    // Tests run in parallel: another server may take the probed port first, so try a few.
    QString failure;
    for (int attempt = 0; attempt < 5; ++attempt) {
        failure = startOnFreePort(path);
        if (failure.isEmpty())
            return {};
    }
    // Only the reason of the last attempt is reported.
    return failure;
}

QString CalDAVTestServer::startOnFreePort(const QString &path)
{
    {
        // Port 0 lets the system choose. The probe closes at the end of this block, since the
        // server could not bind the port while it was held.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return QStringLiteral("no free loopback port");
        m_port = probe.serverPort();
    }
    // Has to follow the probe, because the subclass uses m_port for what it writes.
    const QStringList arguments = startArguments();
    // The server dies with the test process, whatever way it ends. What it logs stays in the temporary
    // folder.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_process.setStandardOutputFile(QProcess::nullDevice());
    // Opening the log truncates it, so each attempt starts with an empty one.
    m_process.setStandardErrorFile(m_folder.filePath(QStringLiteral("server.log")));
    m_process.start(path, arguments);
    if (!m_process.waitForStarted(5000))
        return m_program + QStringLiteral(" did not start: ") + m_process.errorString();

    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        if (m_process.state() == QProcess::NotRunning)
            return m_program + QStringLiteral(" exited at start: ")
                   + QString::fromUtf8(readTestFile(m_folder.filePath(QStringLiteral("server.log"))).right(400));
        // An accepted connection is the whole test for readiness; no request is sent, and the
        // socket closes at the end of the round.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        if (socket.waitForConnected(200))
            return {};
        // A refused connection fails at once, so without this pause the loop would spin.
        QThread::msleep(50);
    }
    // QProcess does not start again while its program is running, so the next attempt needs this
    // one ended.
    m_process.kill();
    m_process.waitForFinished(5000);
    return m_program + QStringLiteral(" did not answer");
}

QList<QByteArray> CalDAVTestServer::storedEvents(const QString &collection) const
{
    QList<QByteArray> events;
    const QDir folder(userFolder() + QLatin1Char('/') + collection);
    // Sorted by name, so the order does not depend on the file system. A collection without a
    // folder gives an empty list.
    for (const QString &name : folder.entryList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name))
        events.append(readTestFile(folder.filePath(name)));
    return events;
}

QStringList CalDAVTestServer::collections() const
{
    // Hidden entries are the server's own (xandikos keeps its git repository there).
    return QDir(userFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

const QList<CalDAVServerKind> &calDAVServerKinds()
{
    // Built at the first call, so it is ready even when test parameters are set up during static
    // initialisation.
    static const QList<CalDAVServerKind> kinds {CalDAVServerKind::radicale, CalDAVServerKind::xandikos};
    return kinds;
}

const char *nameOf(CalDAVServerKind kind)
{
    switch (kind) {
    case CalDAVServerKind::radicale:
        return "radicale";
    case CalDAVServerKind::xandikos:
        return "xandikos";
    }
    // Reached only by a value outside the enumerators. With no default case, compilers can warn
    // when a new kind is not handled.
    return "";
}

// GoogleTest finds this by argument lookup and prints the name for a parameter in place of a raw
// value.
void PrintTo(CalDAVServerKind kind, std::ostream *stream)
{
    *stream << nameOf(kind);
}

bool isInstalled(CalDAVServerKind kind)
{
    switch (kind) {
    case CalDAVServerKind::radicale:
        return RadicaleServer::isInstalled();
    case CalDAVServerKind::xandikos:
        return XandikosServer::isInstalled();
    }
    return false;
}

std::unique_ptr<CalDAVTestServer> makeCalDAVTestServer(CalDAVServerKind kind)
{
    switch (kind) {
    case CalDAVServerKind::radicale:
        return std::make_unique<RadicaleServer>();
    case CalDAVServerKind::xandikos:
        return std::make_unique<XandikosServer>();
    }
    return nullptr;
}
