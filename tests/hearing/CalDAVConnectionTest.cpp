#include "common/AwaitTask.h"
#include "common/FakeAccountPrompt.h"
#include "common/TestSupport.h"
#include "platform/calendar/CalDAVConnection.h"
#include "platform/calendar/CalDAVEventStore.h"
#include "platform/calendar/CalendarStoreError.h"
#include "platform/calendar/InMemoryCredentialStore.h"

#include <QTemporaryDir>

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
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this, bodySize] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, bodySize] {
                socket->readAll();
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

// Accepts every connection, reads the request, sends `opening` (possibly nothing) and then stays silent.
class SilentServer
{
public:
    explicit SilentServer(QByteArray opening)
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this, opening] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, opening] {
                socket->readAll();
                socket->write(opening);
            });
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort())); }

private:
    QTcpServer m_server;
};

struct SilenceRow {
    const char *name;
    const char *opening;
};

const SilenceRow silenceRows[] = {
    {.name = "nothing", .opening = ""},
    {.name = "statusLineOnly", .opening = "HTTP/1.1 207 Multi-Status\r\n"},
    {.name = "partOfTheBody", .opening = "HTTP/1.1 207 Multi-Status\r\nContent-Length: 100\r\n\r\n<?xml"},
};

class CalDAVSilentServerTest : public testing::TestWithParam<SilenceRow> {};

// One second: the shortest time-out the sentence can state.
constexpr int shortTimeout = 1000;
const QString silenceSentence = QStringLiteral("无法连接日历服务器：服务器未在 1 秒内响应");

} // namespace

TEST_P(CalDAVSilentServerTest, AServerThatStopsAnsweringIsNamedAsSuchInChinese)
{
    SilentServer server(QByteArray(GetParam().opening));
    CalDAVConnection connection(server.url(), QStringLiteral("user"), QStringLiteral("secret"), shortTimeout);
    try {
        awaitTask(connection.send("PROPFIND", server.url()));
        FAIL() << "a silent server answered";
    } catch (const CalendarStoreError &error) {
        EXPECT_EQ(error.errorCase(), CalendarStoreError::Case::timedOut);
        EXPECT_EQ(error.message(), silenceSentence);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, CalDAVSilentServerTest, testing::ValuesIn(silenceRows),
                         [](const testing::TestParamInfo<SilenceRow> &info) { return info.param.name; });

// The time-out comes from the store's options, and the default one is named in its sentence.
TEST(CalDAVConnectionTest, TheStoreSaysItsServerDidNotAnswerInTime)
{
    SilentServer server({});
    QTemporaryDir folder;
    auto settings = std::make_shared<QSettings>(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    auto prompt = std::make_shared<FakeAccountPrompt>(CalDAVAccount {
        .serverURL = server.url().toString(), .userName = QStringLiteral("alice"), .password = QStringLiteral("secret")});
    CalDAVEventStore store(std::make_shared<InMemoryCredentialStore>(), prompt,
                           CalDAVStoreOptions {.settings = settings, .timeoutMilliseconds = shortTimeout});
    try {
        awaitTask(store.requestFullAccessToEvents());
        FAIL() << "a silent server granted access";
    } catch (const CalendarStoreError &error) {
        EXPECT_EQ(error.message(), silenceSentence);
    }
    EXPECT_EQ(store.authorizationStatus(), CalendarAuthorizationStatus::notDetermined);
    // The application waits 30 seconds, the time the sentence then names.
    EXPECT_EQ(CalDAVStoreOptions().timeoutMilliseconds, 30000);
}

TEST(CalDAVConnectionTest, AReplyPastTheCapIsRefusedRatherThanHeldInMemory)
{
    OversizedReplyServer server(qint64(17) << 20);
    CalDAVConnection connection(server.url(), QStringLiteral("user"), QStringLiteral("secret"), 30000);
    try {
        awaitTask(connection.send("PROPFIND", server.url()));
        FAIL() << "an oversized reply was read";
    } catch (const CalendarStoreError &error) {
        EXPECT_EQ(error.errorCase(), CalendarStoreError::Case::invalidResponse);
    }
}
