#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QTcpServer>

#include <chrono>
#include <functional>
#include <optional>

// A local HTTPS server that is also the HTTP proxy its client is pointed at: it answers the client's
// CONNECT for any host, then speaks TLS with the test certificate. So a client can fetch real host
// names on port 443 from this process.
class TestHttpsServer : public QTcpServer
{
    Q_OBJECT

public:
    struct Request {
        QByteArray tunnelTarget {}; // "host:port" of the CONNECT
        QByteArray method {};
        QByteArray path {};
        QMap<QByteArray, QByteArray> headers {}; // names in lower case
    };

    struct Response {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers {};
        QByteArray body {};
        // The Content-Length sent; without one the body ends when the connection closes.
        std::optional<qint64> declaredLength {};
        // Filler bytes sent after `body`, a chunk at a time as the client reads them.
        qint64 fillerBytes = 0;
        // Send the head and then nothing, keeping the connection open.
        bool stallAfterHead = false;
    };

    using Handler = std::function<Response(const Request &)>;

    explicit TestHttpsServer(QSslConfiguration configuration, QObject *parent = nullptr);

    bool start();
    QNetworkProxy proxy() const;
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // Each connection's first answer, the one to its CONNECT, waits this long: the client sees a site
    // that is slow to answer, as a browser that is slow to start sees any site.
    void setTunnelDelay(std::chrono::milliseconds delay) { m_tunnelDelay = delay; }

    QList<Request> requests() const { return m_requests; }
    // Body bytes handed to the socket so far, over all connections.
    qint64 bodyBytesSent() const { return m_bodyBytesSent; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void respond(class QSslSocket *socket, const Request &request);

    QSslConfiguration m_configuration;
    Handler m_handler;
    std::chrono::milliseconds m_tunnelDelay {0};
    QList<Request> m_requests;
    qint64 m_bodyBytesSent = 0;
};
