/*
 * Sends HTTP requests for one CalDAV account and turns each outcome into a CalDAVReply or a
 * CalendarStoreError. send() follows redirects itself, because every hop carries the Authorization
 * header and so has to pass isTrusted() first. Each hop has its own time-out and size cap; both
 * end the transfer by aborting the reply, and the checks after the wait tell them apart.
 */
#include "CalDAVConnection.h"

#include "platform/calendar/CalendarStoreError.h"
#include "platform/core/LaterReplyDeleter.h"

#include <QCoroNetworkReply>
#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace {

constexpr int maximumRedirects = 5;
// Far above a multistatus answer for a year of hearings.
constexpr qint64 maximumReplyByteCount = qint64(16) << 20;

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isRedirect(int statusCode)
{
    return statusCode == 301 || statusCode == 302 || statusCode == 303 || statusCode == 307 || statusCode == 308;
}

// Why no HTTP answer came, in the user's words for the common cases; Qt's own text for the rest.
QString unreachableReason(const QNetworkReply &reply)
{
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("连接被拒绝");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("找不到服务器");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("连接被服务器关闭");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("安全连接（TLS）失败");
    default:
        return reply.errorString();
    }
}

} // namespace

CalDAVConnection::CalDAVConnection(QUrl serverURL, QString userName, QString password, int timeoutMilliseconds)
    : m_network(new QNetworkAccessManager)
    , m_serverURL(std::move(serverURL))
    , m_authorization("Basic " + (userName + QLatin1Char(':') + password).toUtf8().toBase64())
    , m_timeoutMilliseconds(timeoutMilliseconds)
{
    // Leaves 3xx answers to the loop in send(), which checks the target before the credentials are
    // sent again.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

bool CalDAVConnection::isAcceptableServer(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && isLoopbackHost(url.host());
}

bool CalDAVConnection::isTrusted(const QUrl &url) const
{
    // The scheme must equal the account's, so an https account is not led to plain http, not even
    // on loopback.
    if (!isAcceptableServer(url) || url.scheme() != m_serverURL.scheme())
        return false;
    const QString host = url.host().toLower();
    const QString serverHost = m_serverURL.host().toLower();
    if (host == serverHost)
        return true;
    if (!QHostAddress(serverHost).isNull())
        return false;
    // caldav.example.com may send us to p07-caldav.example.com, never outside example.com.
    const QStringList labels = serverHost.split(QLatin1Char('.'));
    // With two labels the parent would be a bare top-level domain: example.com would let in every
    // host under com.
    if (labels.size() < 3)
        return false;
    const QString parentDomain = labels.mid(1).join(QLatin1Char('.'));
    // The added dot makes the match begin at a label: with the parent example.com, badexample.com
    // does not pass, and neither does example.com itself.
    return host.endsWith(QLatin1Char('.') + parentDomain);
}

QCoro::Task<CalDAVReply> CalDAVConnection::send(QByteArray method, QUrl url, QByteArray body, QList<Header> headers)
{
    for (int hop = 0;; ++hop) {
        if (!isTrusted(url))
            throw CalendarStoreError(CalendarStoreError::Case::untrustedLocation, url.toDisplayString(QUrl::RemoveUserInfo));
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        request.setRawHeader("Authorization", m_authorization);
        for (const Header &header : headers)
            request.setRawHeader(header.first, header.second);

        const std::unique_ptr<QNetworkReply, LaterReplyDeleter> reply(m_network->sendCustomRequest(request, method, body));
        // The whole answer must come within the time-out: a server that trickles a byte now and then is
        // never silent long enough for a silence limit.
        QTimer::singleShot(m_timeoutMilliseconds, reply.get(), &QNetworkReply::abort);
        // A reply is held in memory whole; one that grows past the cap is cut off rather than read on.
        auto tooLarge = std::make_shared<bool>(false);
        // The total is -1 while the server has not declared a length, so the bytes received are
        // checked as well. A declared length above the cap ends the transfer early.
        QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                         [reply = reply.get(), tooLarge](qint64 received, qint64 total) {
                             if (received > maximumReplyByteCount || total > maximumReplyByteCount) {
                                 *tooLarge = true;
                                 reply->abort();
                             }
                         });
        co_await reply.get();
        // Has to come before the error check, because abort() reports a cancelled operation for
        // the size cap too.
        if (*tooLarge)
            throw CalendarStoreError(CalendarStoreError::Case::invalidResponse,
                                     QStringLiteral("回应超过 %1 MiB").arg(maximumReplyByteCount >> 20));

        // Only the time-out cancels a transfer here (the size cap is told apart above).
        if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError)
            throw CalendarStoreError(CalendarStoreError::Case::timedOut,
                                     QString::number((m_timeoutMilliseconds + 999) / 1000));
        // Without an HTTP answer the attribute is missing and toInt() gives 0.
        const int statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (statusCode == 0)
            throw CalendarStoreError(CalendarStoreError::Case::unreachable, unreachableReason(*reply));
        if (statusCode == 401) {
            if (m_onRejected) {
                QCoro::Task<> handling = m_onRejected();
                co_await handling;
            }
            throw CalendarStoreError(CalendarStoreError::Case::credentialsRejected);
        }
        const QByteArray location = reply->rawHeader("Location");
        // Five redirects are followed, at hop 0 to 4. A sixth, at hop 5, goes back to the caller
        // as an ordinary reply with its 3xx status.
        if (isRedirect(statusCode) && !location.isEmpty() && hop < maximumRedirects) {
            // Location may be relative, so it is resolved against the URL just asked; the next
            // round checks the result before sending.
            url = url.resolved(QUrl::fromEncoded(location));
            // 303 asks for a GET of the other resource. The other codes repeat method and body, so
            // a PROPFIND stays a PROPFIND.
            if (statusCode == 303) {
                method = "GET";
                body.clear();
            }
            continue;
        }
        co_return CalDAVReply {
            .statusCode = statusCode,
            .body = reply->readAll(),
            .entityTag = reply->rawHeader("ETag"),
            .url = url,
        };
    }
}
