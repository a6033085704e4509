/*
 * Accepts connections on the loopback address, answers the first plaintext request on each as a
 * proxy tunnel, and then serves HTTP over TLS on the same socket. Decrypted requests are recorded
 * and passed to the handler, whose response decides whether the connection stays open, stalls or
 * closes. Everything runs from socket signals, so the owning thread needs a running event loop.
 */
#include "TestHttpsServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QSslSocket>
#include <QTimer>

#include <memory>

namespace {
constexpr qint64 fillerChunk = 64 * 1024;
}

TestHttpsServer::TestHttpsServer(QSslConfiguration configuration, QObject *parent)
    : QTcpServer(parent)
    , m_configuration(std::move(configuration))
{
}

bool TestHttpsServer::start()
{
    // Port 0 lets the system pick a free port, so proxy() is right only after this has succeeded.
    return listen(QHostAddress::LocalHost, 0);
}

QNetworkProxy TestHttpsServer::proxy() const
{
    return QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), serverPort());
}

void TestHttpsServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    socket->setSslConfiguration(m_configuration);
    // Both values are shared with the lambda below and keep their contents from one readyRead to
    // the next.
    auto buffer = std::make_shared<QByteArray>();
    auto tunnelTarget = std::make_shared<QByteArray>();
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QSslSocket::readyRead, this, [this, socket, buffer, tunnelTarget] {
        buffer->append(socket->readAll());
        // One read may hold part of a head or several heads: a partial one waits in the buffer,
        // and each complete one is handled in turn.
        for (qsizetype end = buffer->indexOf("\r\n\r\n"); end >= 0; end = buffer->indexOf("\r\n\r\n")) {
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            buffer->remove(0, end + 4);
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            if (!socket->isEncrypted()) {
                // The proxy step: accept the tunnel, then turn the same connection into TLS.
                *tunnelTarget = requestLine.value(1);
                // The reply is written before encryption starts because the client expects it in
                // plain text.
                const auto establish = [socket] {
                    socket->write("HTTP/1.1 200 Connection established\r\n\r\n");
                    socket->startServerEncryption();
                };
                if (m_tunnelDelay > std::chrono::milliseconds::zero())
                    QTimer::singleShot(m_tunnelDelay, socket, establish);
                else
                    establish();
                return;
            }
            Request request{.tunnelTarget = *tunnelTarget, .method = requestLine.value(0), .path = requestLine.value(1)};
            for (qsizetype index = 1; index < lines.size(); ++index) {
                const QByteArray line = lines[index].trimmed();
                // Splitting at the first colon keeps later ones: "Host: a.test:443" is stored as
                // "host" with "a.test:443". A repeated name keeps its last value.
                const qsizetype colon = line.indexOf(':');
                if (colon > 0)
                    request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
            }
            m_requests.append(request);
            respond(socket, request);
        }
    });
}

void TestHttpsServer::respond(QSslSocket *socket, const Request &request)
{
    // With no handler set, each request gets a 404 that closes the connection.
    const Response response = m_handler ? m_handler(request) : Response{.status = 404};
    // A response without a declared length ends when the connection closes; others keep it open.
    const bool closes = !response.declaredLength || response.fillerBytes > 0;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Test\r\n";
    if (closes)
        head += "Connection: close\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    if (response.declaredLength)
        head += "Content-Length: " + QByteArray::number(*response.declaredLength) + "\r\n";
    head += "\r\n";
    socket->write(head);
    if (response.stallAfterHead)
        return;
    socket->write(response.body);
    m_bodyBytesSent += response.body.size();
    if (response.fillerBytes <= 0) {
        if (closes)
            socket->disconnectFromHost();
        return;
    }
    // Held by pointer because connect() copies the lambda, and both copies must count down the
    // same number.
    auto remaining = std::make_shared<qint64>(response.fillerBytes);
    QPointer<QSslSocket> guarded(socket);
    auto sendMore = [this, guarded, remaining] {
        if (!guarded || guarded->state() != QAbstractSocket::ConnectedState)
            return;
        // Stops at 256 KiB waiting, encrypted or not, so memory stays bounded and bodyBytesSent()
        // follows the client's reading pace. A filler of 150000 bytes goes out as 65536, 65536 and
        // 18928.
        while (*remaining > 0 && guarded->encryptedBytesToWrite() + guarded->bytesToWrite() < 4 * fillerChunk) {
            const qint64 size = std::min(*remaining, fillerChunk);
            guarded->write(QByteArray(size, 'x'));
            *remaining -= size;
            m_bodyBytesSent += size;
        }
        // The -1 marks the end, so later signals neither write nor disconnect again.
        if (*remaining == 0) {
            *remaining = -1;
            guarded->disconnectFromHost();
        }
    };
    connect(socket, &QSslSocket::encryptedBytesWritten, this, sendMore);
    sendMore();
}
