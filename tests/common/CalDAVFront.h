#pragma once

#include <QByteArray>
#include <QString>
#include <QTcpServer>

#include <utility>

// A calendar server that stops answering, in front of a real one on loopback: it passes every request to
// the server and the server's answers back, except that the answers to one method are withheld (the
// server still gets the request and carries it out) and the connection is left silent.
class CalDAVFront
{
public:
    explicit CalDAVFront(quint16 serverPort);

    QString baseURL() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_listener.serverPort()); }
    // The method whose answers are withheld from now on; empty: none.
    void withholdAnswersTo(QByteArray method) { m_withheldMethod = std::move(method); }
    int withheldAnswerCount() const { return m_withheldAnswerCount; }

private:
    void pass(QTcpSocket *client);

    QTcpServer m_listener;
    quint16 m_serverPort;
    QByteArray m_withheldMethod;
    int m_withheldAnswerCount = 0;
};
