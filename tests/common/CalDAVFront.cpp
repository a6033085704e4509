#include "CalDAVFront.h"

#include <QTcpSocket>

#include <memory>

CalDAVFront::CalDAVFront(quint16 serverPort)
    : m_serverPort(serverPort)
{
    m_listener.listen(QHostAddress::LocalHost);
    QObject::connect(&m_listener, &QTcpServer::newConnection, &m_listener, [this] {
        while (QTcpSocket *client = m_listener.nextPendingConnection())
            pass(client);
    });
}

void CalDAVFront::pass(QTcpSocket *client)
{
    // The client sends its next request only once the answer to the last one has come, so the first
    // bytes after an answer start a request and name its method.
    struct Exchange {
        bool atRequestStart = true;
        bool withholding = false;
    };
    const auto exchange = std::make_shared<Exchange>();
    auto *server = new QTcpSocket(client);
    QObject::connect(client, &QTcpSocket::readyRead, server, [this, client, server, exchange] {
        const QByteArray request = client->readAll();
        if (exchange->atRequestStart) {
            exchange->atRequestStart = false;
            exchange->withholding = !m_withheldMethod.isEmpty() && request.startsWith(m_withheldMethod + ' ');
            if (exchange->withholding)
                ++m_withheldAnswerCount;
        }
        server->write(request);
    });
    QObject::connect(server, &QTcpSocket::readyRead, client, [client, server, exchange] {
        const QByteArray answer = server->readAll();
        exchange->atRequestStart = true;
        if (!exchange->withholding)
            client->write(answer);
    });
    // A withheld answer leaves the client waiting even after the server hangs up.
    QObject::connect(server, &QTcpSocket::disconnected, client, [client, exchange] {
        if (!exchange->withholding)
            client->disconnectFromHost();
    });
    QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    server->connectToHost(QHostAddress::LocalHost, m_serverPort);
}
