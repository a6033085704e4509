#include "common/AwaitTask.h"
#include "common/TestSupport.h"
#include "platform/calendar/CalDAVConnection.h"
#include "platform/calendar/CalendarStoreError.h"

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

} // namespace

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
