/*
 * Checks how a calendar request ends when the server goes silent, answers too much or cannot be
 * reached, and which Chinese sentence the error then carries. Small loopback servers play the
 * other end; they live in the test's own thread, so they answer only while its event loop runs
 * during the wait for the request. The silent and unreachable cases are table rows, run by one
 * parameterized test each. A request that returns instead of throwing reaches `FAIL()`, which
 * fails the test.
 */
#include "common/AwaitTask.h"
#include "common/FakeAccountPrompt.h"
#include "common/TestSupport.h"
#include "platform/calendar/CalDAVConnection.h"
#include "platform/calendar/CalDAVEventStore.h"
#include "platform/calendar/CalendarStoreError.h"
#include "platform/calendar/InMemoryCredentialStore.h"

#include <QTemporaryDir>
#include <QTimer>

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

// Answers every request on loopback with a 207 whose body is `bodySize` bytes long.
class OversizedReplyServer
{
public:
    explicit OversizedReplyServer(qint64 bodySize)
    {
        // No port is given, so the system picks a free one, which `url()` reads back; tests
        // running side by side do not collide.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this, bodySize] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, bodySize] {
                socket->readAll();
                // The declared length matches the body that follows, so the client may notice the
                // size from the header or by counting bytes.
                socket->write("HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml\r\nContent-Length: "
                              + QByteArray::number(bodySize) + "\r\n\r\n");
                socket->write(QByteArray(bodySize, 'x'));
            });
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort())); }

private:
    QTcpServer m_server;
};

// Accepts every connection, reads the request, sends `opening` (possibly nothing) and then stays silent,
// or, with a trickle interval, sends one more byte at each interval for as long as it is asked.
class StallingServer
{
public:
    explicit StallingServer(QByteArray opening, int trickleMilliseconds = 0)
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this, opening, trickleMilliseconds] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, opening, trickleMilliseconds] {
                socket->readAll();
                // An empty `opening` writes nothing: the client then has an open connection and
                // not a single byte of reply.
                socket->write(opening);
                if (trickleMilliseconds == 0)
                    return;
                // Owned by the socket, so the trickle ends with the connection.
                auto *trickle = new QTimer(socket);
                QObject::connect(trickle, &QTimer::timeout, socket, [socket] { socket->write("x"); });
                trickle->start(trickleMilliseconds);
            });
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort())); }

private:
    QTcpServer m_server;
};

// Reads each request, sends `answer` (possibly nothing) and hangs up.
class HangingUpServer
{
public:
    explicit HangingUpServer(QByteArray answer)
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this, answer] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, answer] {
                socket->readAll();
                socket->write(answer);
                // Closes only after the pending bytes are written, so a non-empty `answer` goes
                // out before the hang-up.
                socket->disconnectFromHost();
            });
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
};

struct SilenceRow {
    const char *name;
    const char *opening;
    // Zero, which rows get by leaving it out, means silence after `opening`.
    int trickleMilliseconds = 0;
};

// The first three rows fall silent at ever later points: before the status line, after it, and
// inside the body. The last sends a byte every 250 ms, about four within the 1000 ms time-out, and
// would need 25000 seconds for its 100000 bytes; a limit that started over with each byte would
// not end it in time.
const SilenceRow silenceRows[] = {
    {.name = "nothing", .opening = ""},
    {.name = "statusLineOnly", .opening = "HTTP/1.1 207 Multi-Status\r\n"},
    {.name = "partOfTheBody", .opening = "HTTP/1.1 207 Multi-Status\r\nContent-Length: 100\r\n\r\n<?xml"},
    // Never silent for as long as the time-out, never done either.
    {.name = "aByteAtATime",
     .opening = "HTTP/1.1 207 Multi-Status\r\nContent-Length: 100000\r\n\r\n",
     .trickleMilliseconds = 250},
};

class CalDAVSilentServerTest : public testing::TestWithParam<SilenceRow> {};

// One second: the shortest time-out the sentence can state.
constexpr int shortTimeout = 1000;
// Spells out `shortTimeout` in whole seconds, 1000 ms as 1, so the two must change together.
const QString silenceSentence = QStringLiteral("无法连接日历服务器：服务器未在 1 秒内响应");

} // namespace

TEST_P(CalDAVSilentServerTest, AServerThatStopsAnsweringIsNamedAsSuchInChinese)
{
    StallingServer server(QByteArray(GetParam().opening), GetParam().trickleMilliseconds);
    CalDAVConnection connection(server.url(), QStringLiteral("user"), QStringLiteral("secret"), shortTimeout);
    try {
        awaitTask(connection.send("PROPFIND", server.url()));
        FAIL() << "a silent server answered";
    } catch (const CalendarStoreError &error) {
        EXPECT_EQ(error.errorCase(), CalendarStoreError::Case::timedOut);
        EXPECT_EQ(error.message(), silenceSentence);
    }
}

// The row's name becomes part of the test's name, so it must be unique in the table and made of
// ASCII letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rows, CalDAVSilentServerTest, testing::ValuesIn(silenceRows),
                         [](const testing::TestParamInfo<SilenceRow> &info) { return info.param.name; });

// The time-out comes from the store's options, and the default one is named in its sentence.
TEST(CalDAVConnectionTest, TheStoreSaysItsServerDidNotAnswerInTime)
{
    // Sends no bytes at all, like the row named "nothing", but is reached through the store.
    StallingServer server({});
    QTemporaryDir folder;
    // A file in a temporary folder keeps the test away from the user's own settings.
    auto settings = std::make_shared<QSettings>(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    auto prompt = std::make_shared<FakeAccountPrompt>(CalDAVAccount {
        .serverURL = server.url().toString(), .userName = QStringLiteral("alice"), .password = QStringLiteral("secret")});
    CalDAVEventStore store(std::make_shared<InMemoryCredentialStore>(), prompt,
                           CalDAVStoreOptions {.settings = settings, .timeoutMilliseconds = shortTimeout});
    try {
        // Asking for access is what makes the store contact the server, with the account the
        // prompt returns.
        awaitTask(store.requestFullAccessToEvents());
        FAIL() << "a silent server granted access";
    } catch (const CalendarStoreError &error) {
        EXPECT_EQ(error.message(), silenceSentence);
    }
    // A time-out is neither a grant nor a refusal, so the status stays open and access can be
    // asked for again.
    EXPECT_EQ(store.authorizationStatus(), CalendarAuthorizationStatus::notDetermined);
    // The application waits 30 seconds, the time the sentence then names.
    EXPECT_EQ(CalDAVStoreOptions().timeoutMilliseconds, 30000);
}

TEST(CalDAVConnectionTest, AReplyPastTheCapIsRefusedRatherThanHeldInMemory)
{
    // 17 shifted left by 20 is 17 × 1048576 = 17825792 bytes, which has to stay above the
    // connection's cap for the test to mean anything.
    OversizedReplyServer server(qint64(17) << 20);
    CalDAVConnection connection(server.url(), QStringLiteral("user"), QStringLiteral("secret"), 30000);
    try {
        awaitTask(connection.send("PROPFIND", server.url()));
        FAIL() << "an oversized reply was read";
    } catch (const CalendarStoreError &error) {
        // This case also tells the refusal from a time-out, which would be reported as `timedOut`.
        EXPECT_EQ(error.errorCase(), CalendarStoreError::Case::invalidResponse);
    }
}

namespace {

// Who is at the other end of a request that gets no HTTP answer.
enum class Peer {
    closedPort,
    unknownHost,
    hangingUp,
};

// One way of not reaching the server, and the sentence it must produce; `answer` matters only for
// the `hangingUp` peer.
struct ReasonRow {
    const char *name;
    Peer peer;
    const char *scheme;
    // What the hanging-up server sends before it hangs up.
    const char *answer;
    const char *expected;
};

// The last two rows share a peer and differ in scheme and answer. Over http an immediate hang-up
// reads as a closed connection; over https the client opens with a TLS handshake, and the plain
// HTTP text it gets back is no valid reply to that.
const ReasonRow reasonRows[] = {
    {.name = "refused", .peer = Peer::closedPort, .scheme = "http", .answer = "", .expected = "无法连接日历服务器：连接被拒绝"},
    {.name = "hostNotFound", .peer = Peer::unknownHost, .scheme = "https", .answer = "", .expected = "无法连接日历服务器：找不到服务器"},
    {.name = "closed", .peer = Peer::hangingUp, .scheme = "http", .answer = "", .expected = "无法连接日历服务器：连接被服务器关闭"},
    // A plain HTTP server asked over TLS.
    {.name = "tlsFailure",
     .peer = Peer::hangingUp,
     .scheme = "https",
     .answer = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n",
     .expected = "无法连接日历服务器：安全连接（TLS）失败"},
};

class CalDAVUnreachableServerTest : public testing::TestWithParam<ReasonRow> {};

// Borrows a free port from the system and gives it up again: the local server closes on return, so
// nothing of this test listens there and a connection is refused.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

} // namespace

TEST_P(CalDAVUnreachableServerTest, TheReasonIsGivenInChinese)
{
    const ReasonRow &row = GetParam();
    // Created for every row, though one peer uses it, because it has to outlive the switch and
    // keep listening until the request ends.
    HangingUpServer hangingUp{QByteArray(row.answer)};
    QUrl url(QStringLiteral("%1://127.0.0.1/").arg(QLatin1String(row.scheme)));
    switch (row.peer) {
    case Peer::closedPort:
        url.setPort(closedPort());
        break;
    case Peer::unknownHost:
        // The `.invalid` top-level domain is reserved and does not resolve, so the lookup fails
        // whatever the network.
        url.setHost(QStringLiteral("calendar.tessarune.invalid"));
        break;
    case Peer::hangingUp:
        url.setPort(hangingUp.port());
        break;
    }
    CalDAVConnection connection(url, QStringLiteral("user"), QStringLiteral("secret"), 30000);
    try {
        awaitTask(connection.send("PROPFIND", url));
        FAIL() << "the request was answered";
    } catch (const CalendarStoreError &error) {
        // The four reasons share one error case; the sentence alone tells them apart.
        EXPECT_EQ(error.errorCase(), CalendarStoreError::Case::unreachable);
        EXPECT_EQ(error.message(), QString::fromUtf8(row.expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, CalDAVUnreachableServerTest, testing::ValuesIn(reasonRows),
                         [](const testing::TestParamInfo<ReasonRow> &info) { return info.param.name; });
