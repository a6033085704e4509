/*
 * Pairs each accepted client with a connection to the real server and passes bytes both ways as
 * socket signals arrive, so an event loop must run. Client bytes are cut into heads and bodies to
 * find where a request starts; answers go back unparsed. Once an armed hold catches a write,
 * m_holder marks its relay and that client's further bytes gather in m_held until dropHeld() or
 * deliverHeld() ends the hold.
 */
#include "CalendarWriteHold.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace {

// The declared body length of a request head; 0 when it declares none.
qint64 declaredLength(const QByteArray &head)
{
    for (const QByteArray &line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // Splitting at '\n' leaves a '\r' on the line, which trimmed() takes off before the number
        // is read: "Content-Length: 120\r" gives 120.
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
            return line.mid(colon + 1).trimmed().toLongLong();
    }
    return 0;
}

} // namespace

CalendarWriteHold::CalendarWriteHold(quint16 serverPort) : m_serverPort(serverPort)
{
    connect(&m_listener, &QTcpServer::newConnection, this, &CalendarWriteHold::accept);
    // Port 0 lets the system pick a free port, which baseURL() then reports.
    m_listener.listen(QHostAddress::LocalHost, 0);
}

CalendarWriteHold::~CalendarWriteHold()
{
    // close() leaves its relay in the list, so the records are freed only here. The signal
    // handlers capture the raw pointer, hence both sockets are aborted before the record is
    // deleted.
    for (Relay *relay : std::as_const(m_relays)) {
        relay->client->abort();
        relay->server->abort();
        delete relay;
    }
    delete m_delivery;
}

void CalendarWriteHold::accept()
{
    while (QTcpSocket *client = m_listener.nextPendingConnection()) {
        auto *relay = new Relay{.client = client, .server = new QTcpSocket(this)};
        m_relays.append(relay);
        connect(client, &QTcpSocket::readyRead, this, [this, relay] { relayFromClient(relay); });
        connect(relay->server, &QTcpSocket::readyRead, this, [relay] { relay->client->write(relay->server->readAll()); });
        // The holding relay is left alone when a side disconnects: if the program is killed during
        // the hold, its write stays in m_held and can still be delivered.
        connect(client, &QTcpSocket::disconnected, this, [this, relay] {
            if (relay != m_holder)
                close(relay);
        });
        connect(relay->server, &QTcpSocket::disconnected, this, [this, relay] {
            if (relay != m_holder)
                close(relay);
        });
        // Bytes that came in while the connection was being made go out first, ahead of what
        // sendToServer() writes directly from now on.
        connect(relay->server, &QTcpSocket::connected, this, [relay] {
            relay->server->write(relay->unsent);
            relay->unsent.clear();
        });
        relay->server->connectToHost(QHostAddress::LocalHost, m_serverPort);
    }
}

void CalendarWriteHold::sendToServer(Relay *relay, const QByteArray &bytes)
{
    if (relay->server->state() == QAbstractSocket::ConnectedState)
        relay->server->write(bytes);
    else
        relay->unsent.append(bytes);
}

void CalendarWriteHold::relayFromClient(Relay *relay)
{
    relay->unparsed.append(relay->client->readAll());
    while (!relay->unparsed.isEmpty()) {
        if (relay == m_holder) {
            m_held.append(relay->unparsed);
            relay->unparsed.clear();
            return;
        }
        // Body bytes are counted off without being searched, so a blank line or "PUT " inside a
        // body is not taken for a request head.
        if (relay->bodyLeft > 0) {
            const QByteArray part = relay->unparsed.left(relay->bodyLeft);
            sendToServer(relay, part);
            relay->bodyLeft -= part.size();
            relay->unparsed.remove(0, part.size());
            continue;
        }
        // A head that is still incomplete stays in unparsed until the next readyRead brings the
        // rest.
        const qsizetype end = relay->unparsed.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = relay->unparsed.left(end + 4);
        // The space after .ics ties the match to the end of the request target, as in "PUT
        // /a/1.ics HTTP/1.1". One arming catches one write.
        if (m_armed && head.startsWith("PUT ") && head.left(head.indexOf("\r\n")).contains(".ics ")) {
            m_armed = false;
            m_holder = relay;
            // With a head of 200 bytes and a declared body of 300, isHolding() turns true at 500
            // held bytes. The head is still in unparsed, so the next turn of the loop moves it
            // into m_held with whatever follows.
            m_heldLength = head.size() + declaredLength(head);
            continue;
        }
        sendToServer(relay, head);
        relay->bodyLeft = declaredLength(head);
        relay->unparsed.remove(0, head.size());
    }
}

void CalendarWriteHold::dropHeld()
{
    Relay *holder = m_holder;
    m_holder = nullptr;
    m_held.clear();
    if (holder)
        close(holder);
}

void CalendarWriteHold::deliverHeld()
{
    m_delivery = new QTcpSocket;
    connect(m_delivery, &QTcpSocket::readyRead, this, [this] {
        // The status code is not looked at: a refusal by the server counts as an answer too.
        if (m_delivery->readAll().contains("HTTP/1."))
            m_deliveryAnswered = true;
    });
    // The request is captured by value because dropHeld() below empties m_held before this
    // connection is up.
    connect(m_delivery, &QTcpSocket::connected, this, [this, request = m_held] { m_delivery->write(request); });
    m_delivery->connectToHost(QHostAddress::LocalHost, m_serverPort);
    dropHeld();
}

void CalendarWriteHold::close(Relay *relay)
{
    // Each side gets what was sent to it before its connection ends; the sockets go with the relay.
    relay->client->disconnect(this);
    // With the handlers gone, the disconnects below cannot lead back into close(), and what the
    // server has already sent must be passed on by hand.
    relay->server->disconnect(this);
    relay->client->write(relay->server->readAll());
    relay->client->disconnectFromHost();
    relay->server->disconnectFromHost();
}
