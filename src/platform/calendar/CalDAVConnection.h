#pragma once

#include "platform/calendar/CalDAVReply.h"
#include "platform/core/LaterDeleter.h"

#include <QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <utility>

// HTTP to one CalDAV account. Credentials go only to the account's server and its sibling hosts
// (iCloud hands out partition hosts under the same domain), over HTTPS; plain HTTP only on loopback.
class CalDAVConnection
{
public:
    using Header = std::pair<QByteArray, QByteArray>;

    CalDAVConnection(QUrl serverURL, QString userName, QString password, int timeoutMilliseconds);
    CalDAVConnection(const CalDAVConnection &) = delete;
    CalDAVConnection &operator=(const CalDAVConnection &) = delete;

    // Called when the server rejects the credentials; the error is thrown once its task has ended.
    void setRejectionHandler(std::function<QCoro::Task<>()> handler) { m_onRejected = std::move(handler); }

    // Throws CalendarStoreError: untrustedLocation, unreachable (no HTTP answer), timedOut (no whole answer
    // within the time-out) or credentialsRejected (401); any other status is the caller's to judge.
    QCoro::Task<CalDAVReply> send(QByteArray method, QUrl url, QByteArray body = {}, QList<Header> headers = {});

    QUrl serverURL() const { return m_serverURL; }
    bool isTrusted(const QUrl &url) const;
    // https, or http to a loopback host.
    static bool isAcceptableServer(const QUrl &url);

private:
    // The connection may go while the reply that ended its last request is still delivering its finished
    // signal (the request failed and the session that held the connection is dropped); the manager would
    // take that reply with it.
    std::unique_ptr<QNetworkAccessManager, LaterDeleter> m_network;
    QUrl m_serverURL;
    QByteArray m_authorization;
    int m_timeoutMilliseconds;
    std::function<QCoro::Task<>()> m_onRejected;
};
