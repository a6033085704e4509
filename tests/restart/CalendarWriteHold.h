#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// A loopback relay in front of the calendar server. Once armed it keeps back the next event write (an
// HTTP PUT of an .ics resource) and everything sent after it on that connection: the program waits for an
// answer that does not come, while the server never saw the write. The held write can then be dropped, or
// delivered on a connection of its own as a write that reached the server just before its sender died.
class CalendarWriteHold final : public QObject
{
public:
    explicit CalendarWriteHold(quint16 serverPort);
    ~CalendarWriteHold() override;

    bool isListening() const { return m_listener.isListening(); }
    QString baseURL() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_listener.serverPort()); }

    void armForNextWrite() { m_armed = true; }
    // A whole write is held.
    bool isHolding() const { return m_holder != nullptr && m_held.size() >= m_heldLength; }
    void dropHeld();
    void deliverHeld();
    // Whether a delivered write has had its answer.
    bool deliveryAnswered() const { return m_deliveryAnswered; }

private:
    struct Relay {
        QTcpSocket *client = nullptr;
        QTcpSocket *server = nullptr;
        QByteArray unparsed;
        // Sent before the server connection was up.
        QByteArray unsent;
        qint64 bodyLeft = 0;
    };

    void accept();
    void relayFromClient(Relay *relay);
    void sendToServer(Relay *relay, const QByteArray &bytes);
    void close(Relay *relay);

    quint16 m_serverPort;
    QTcpServer m_listener;
    QList<Relay *> m_relays;
    bool m_armed = false;
    Relay *m_holder = nullptr;
    QByteArray m_held;
    qint64 m_heldLength = 0;
    QTcpSocket *m_delivery = nullptr;
    bool m_deliveryAnswered = false;
};
