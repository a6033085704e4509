#include "NetworkCourtPDFFetcher.h"

#include "model/CourtDownloadError.h"
#include "platform/core/LaterReplyDeleter.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace {
// Read at most this much ahead of the size check, so an oversized body is refused without being read.
constexpr qint64 readAheadBytes = 1 << 20;

// Stores no cookie and offers none.
class NoCookieJar final : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

// What one hop's signal handlers learn while the fetch waits for its reply to finish.
struct HopProgress {
    QByteArray data {};
    std::optional<CourtDownloadError> failure {};
    std::optional<QUrl> redirectTarget {};
    int status = 0;
    bool headChecked = false;
};

// Stops the transfer once the network layer has finished its own handling of the current signal;
// aborting inside it would make the layer report the reply's error twice.
void stopSoon(QNetworkReply *reply)
{
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

QString timeoutDetail()
{
    return QStringLiteral("请求超时。");
}
}

// State shared by all hops of one fetch: the hop in flight, so the whole-transfer limit can stop it.
struct NetworkCourtPDFFetcher::Transfer {
    QPointer<QNetworkReply> currentReply {};
    bool timedOut = false;
};

struct NetworkCourtPDFFetcher::HopResult {
    QByteArray body {};
    std::optional<QUrl> redirectTarget {};
    int status = 0;
};

NetworkCourtPDFFetcher::NetworkCourtPDFFetcher(NetworkCourtPDFFetcherConfiguration configuration)
    : m_configuration(std::move(configuration))
    , m_policy(m_configuration.hosts)
    , m_network(new QNetworkAccessManager)
{
    m_network->setCookieJar(new NoCookieJar(m_network.get()));
    m_network->setCache(nullptr);
    // Each hop is a request of its own, so the redirect rule sees every one of them.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    if (m_configuration.proxy)
        m_network->setProxy(*m_configuration.proxy);
}

NetworkCourtPDFFetcher::~NetworkCourtPDFFetcher() = default;

QCoro::Task<QByteArray> NetworkCourtPDFFetcher::fetch(QUrl url)
{
    if (!m_policy.isTrustedDocumentURL(url))
        throw CourtDownloadError(CourtDownloadError::Case::untrustedDocumentURL);

    const auto transfer = std::make_shared<Transfer>();
    QTimer transferTimer;
    transferTimer.setSingleShot(true);
    QObject::connect(&transferTimer, &QTimer::timeout, &transferTimer, [transfer] {
        transfer->timedOut = true;
        if (transfer->currentReply)
            transfer->currentReply->abort();
    });
    transferTimer.start(m_configuration.transferTimeout);

    QUrl current = url;
    for (int redirects = 0;; ++redirects) {
        if (transfer->timedOut)
            throw CourtDownloadError::network(timeoutDetail());
        HopResult hop = co_await m_tasks.bound(fetchHop(current, transfer));
        if (!hop.redirectTarget)
            co_return std::move(hop.body);
        // A refused hop ends the fetch with the redirect response itself.
        if (!m_policy.isTrustedDocumentURL(*hop.redirectTarget))
            throw CourtDownloadError::httpStatus(hop.status);
        if (redirects == maximumRedirects)
            throw CourtDownloadError::network(QStringLiteral("重定向次数过多。"));
        current = *hop.redirectTarget;
    }
}

QCoro::Task<NetworkCourtPDFFetcher::HopResult> NetworkCourtPDFFetcher::fetchHop(QUrl url, std::shared_ptr<Transfer> transfer)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // The size cap counts the bytes on the wire; a compressed body would hide its real size.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setTransferTimeout(int(m_configuration.idleTimeout.count()));
    request.setSslConfiguration(m_configuration.tlsConfiguration.value_or(QSslConfiguration::defaultConfiguration()));

    const std::unique_ptr<QNetworkReply, LaterReplyDeleter> reply(m_network->get(request));
    QNetworkReply *const replyObject = reply.get();
    replyObject->setReadBufferSize(readAheadBytes);
    transfer->currentReply = replyObject;

    const auto progress = std::make_shared<HopProgress>();
    const CourtLinkPolicy policy = m_policy;
    const qint64 maximumBytes = m_configuration.maximumBytes;
    const auto fail = [replyObject, progress](CourtDownloadError error) {
        if (!progress->failure)
            progress->failure = std::move(error);
        stopSoon(replyObject);
    };

    const auto checkHead = [replyObject, progress, policy, maximumBytes, fail] {
        if (progress->headChecked || progress->failure)
            return;
        const QVariant status = replyObject->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return fail(CourtDownloadError::network(QStringLiteral("服务器没有返回 HTTP 响应")));
        if (status.toInt() < 200) // an interim head; the final one follows
            return;
        progress->headChecked = true;
        progress->status = status.toInt();
        if (isRedirectStatus(progress->status) && replyObject->hasRawHeader("Location")) {
            // Judged by the redirect rule once this hop has ended; its body is of no interest.
            const QUrl location = QUrl::fromEncoded(replyObject->rawHeader("Location"));
            progress->redirectTarget = replyObject->url().resolved(location);
            stopSoon(replyObject);
            return;
        }
        if (!policy.isTrustedDocumentURL(replyObject->url()))
            return fail(CourtDownloadError(CourtDownloadError::Case::untrustedDocumentURL));
        if (progress->status != 200)
            return fail(CourtDownloadError::httpStatus(progress->status));
        const QVariant declared = replyObject->header(QNetworkRequest::ContentLengthHeader);
        const qint64 declaredLength = declared.isValid() ? declared.toLongLong() : -1;
        if (declaredLength > maximumBytes)
            return fail(CourtDownloadError(CourtDownloadError::Case::responseTooLarge));
        if (declaredLength > 0)
            progress->data.reserve(declaredLength);
    };

    const auto readBody = [replyObject, progress, maximumBytes, checkHead, fail] {
        checkHead();
        if (progress->failure || progress->redirectTarget || !progress->headChecked)
            return;
        const QByteArray chunk = replyObject->readAll();
        if (progress->data.size() + chunk.size() > maximumBytes)
            return fail(CourtDownloadError(CourtDownloadError::Case::responseTooLarge));
        progress->data.append(chunk);
    };

    QObject::connect(replyObject, &QNetworkReply::metaDataChanged, replyObject, checkHead);
    QObject::connect(replyObject, &QNetworkReply::readyRead, replyObject, readBody);

    co_await replyObject;

    if (progress->failure)
        throw *progress->failure;
    if (progress->redirectTarget)
        co_return HopResult{.redirectTarget = progress->redirectTarget, .status = progress->status};
    switch (replyObject->error()) {
    case QNetworkReply::NoError:
        break;
    case QNetworkReply::OperationCanceledError: // the idle limit, or the whole-transfer limit
    case QNetworkReply::TimeoutError:
        throw CourtDownloadError::network(timeoutDetail());
    default:
        throw CourtDownloadError::network(replyObject->errorString());
    }
    readBody();
    if (progress->failure)
        throw *progress->failure;
    if (!progress->headChecked)
        throw CourtDownloadError::network(QStringLiteral("服务器没有返回 HTTP 响应"));
    co_return HopResult{.body = std::move(progress->data), .status = progress->status};
}
