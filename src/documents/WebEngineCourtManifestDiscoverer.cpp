#include "WebEngineCourtManifestDiscoverer.h"

#include "documents/CourtDocumentManifest.h"
#include "documents/CourtPageScripts.h"
#include "model/CourtDownloadError.h"
#include "platform/web/HiddenWebPageSession.h"

#include <QCollator>
#include <QCoroFuture>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {
// The relay carries the body as JSON text, which writes one character of the value as at most six,
// so a longer body cannot hold a manifest that may still be read.
constexpr qsizetype maximumMessageLength = 6 * WebEngineCourtManifestDiscoverer::maximumManifestBytes + 1024;

bool isAllowedNavigation(const CourtLinkPolicy &policy, const QUrl &url)
{
    if (url.isEmpty() || !url.isValid())
        return false;
    if (url.scheme() == QLatin1String("about"))
        return true;
    try {
        policy.validatedSourceURL(url.toString(QUrl::FullyEncoded));
        return true;
    } catch (const CourtDownloadError &) {
    }
    return policy.isTrustedDocumentURL(url);
}

void resolve(QPromise<QList<CourtRemoteDocument>> &promise, const QList<CourtRemoteDocument> &documents)
{
    promise.addResult(documents);
    promise.finish();
}

void fail(QPromise<QList<CourtRemoteDocument>> &promise, const CourtDownloadError &error)
{
    promise.setException(error);
    promise.finish();
}
}

WebEngineCourtManifestDiscoverer::WebEngineCourtManifestDiscoverer(
    WebEngineCourtManifestDiscovererConfiguration configuration, QObject *parent)
    : QObject(parent)
    , m_configuration(std::move(configuration))
    , m_policy(m_configuration.hosts)
    , m_clickScript(CourtPageScripts::clickScript(m_configuration.hosts.documentStorageHost))
{
    for (QTimer *timer : {&m_hardLimitTimer, &m_quietTimer, &m_clickTimer}) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }
    connect(&m_hardLimitTimer, &QTimer::timeout, this, &WebEngineCourtManifestDiscoverer::finishAtHardLimit);
    connect(&m_quietTimer, &QTimer::timeout, this, &WebEngineCourtManifestDiscoverer::confirmQuiet);
    connect(&m_clickTimer, &QTimer::timeout, this, [this] {
        if (m_clickPassCount >= m_configuration.clickRunCount) {
            m_interactionRunning = false;
            return;
        }
        runClickPass();
    });
}

WebEngineCourtManifestDiscoverer::~WebEngineCourtManifestDiscoverer()
{
    if (!m_pending)
        return;
    const PendingDiscovery pending = *m_pending;
    cleanup();
    fail(*pending.promise, CourtDownloadError(CourtDownloadError::Case::cancelled));
}

QCoro::Task<QList<CourtRemoteDocument>> WebEngineCourtManifestDiscoverer::discoverDocuments(QUrl pageURL,
                                                                                           std::stop_token stopToken)
{
    if (m_pending)
        throw CourtDownloadError(CourtDownloadError::Case::alreadyRunning);
    std::optional<QUrl> validated;
    try {
        validated = m_policy.validatedSourceURL(pageURL.toString(QUrl::FullyEncoded));
    } catch (const CourtDownloadError &) {
    }
    if (!validated || *validated != pageURL)
        throw CourtDownloadError(CourtDownloadError::Case::untrustedSourceURL);

    QFuture<QList<CourtRemoteDocument>> documents = start(*validated);
    // A stop may be requested on any thread; the session is ended on the main thread, and only if it
    // is still the one this call started.
    const quint64 number = m_sessionCount;
    const QPointer<WebEngineCourtManifestDiscoverer> guard(this);
    const std::stop_callback stopping(stopToken, [guard, number] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, number] {
                if (guard)
                    guard->cancelPendingDiscovery(number);
            },
            Qt::QueuedConnection);
    });
    co_return co_await documents;
}

QFuture<QList<CourtRemoteDocument>> WebEngineCourtManifestDiscoverer::start(const QUrl &pageURL)
{
    auto promise = std::make_shared<QPromise<QList<CourtRemoteDocument>>>();
    promise->start();
    m_pending = PendingDiscovery{.number = ++m_sessionCount, .promise = promise};
    m_discovered.clear();
    m_navigationError.reset();

    auto *session = new HiddenWebPageSession(
        WebPageSessionConfiguration{
            .allowsNavigation = [policy = m_policy](const QUrl &url) { return isAllowedNavigation(policy, url); },
            .pageScripts = {CourtPageScripts::observerScript(m_configuration.hosts.documentStorageHost)},
            .messageHandlerNames = {CourtPageScripts::messageHandlerName()},
            .maximumMessageLength = maximumMessageLength,
            .pinnedTestCertificateSha256 = m_configuration.pinnedTestCertificateSha256,
        },
        this);
    m_session = session;
    connect(session, &HiddenWebPageSession::scriptMessageReceived, this,
            &WebEngineCourtManifestDiscoverer::handleScriptMessage);
    connect(session, &HiddenWebPageSession::navigationFinished, this,
            &WebEngineCourtManifestDiscoverer::startInteraction);
    connect(session, &HiddenWebPageSession::navigationFailed, this,
            [this](const WebNavigationFailure &failure) { m_navigationError = navigationFailureDetail(failure); });
    session->load(pageURL);
    // The limit runs from the request, not from the page's arrival.
    m_hardLimitTimer.start(m_configuration.hardLimit);
    return promise->future();
}

bool WebEngineCourtManifestDiscoverer::allowsNavigation(const QUrl &url) const
{
    return isAllowedNavigation(m_policy, url);
}

void WebEngineCourtManifestDiscoverer::startInteraction()
{
    // A page that loads again while the clicks run changes nothing; one that loads after them
    // starts them afresh.
    if (!m_pending || m_interactionRunning)
        return;
    m_interactionRunning = true;
    m_clickPassCount = 0;
    runClickPass();
}

void WebEngineCourtManifestDiscoverer::runClickPass()
{
    if (!m_session) {
        m_interactionRunning = false;
        return;
    }
    m_session->evaluateScript(m_clickScript);
    ++m_clickPassCount;
    m_clickTimer.start(m_configuration.clickInterval);
}

void WebEngineCourtManifestDiscoverer::handleScriptMessage(const WebScriptMessage &message)
{
    if (!m_pending || message.name != CourtPageScripts::messageHandlerName())
        return;
    // Only frames of the delivery page speak for it; scheme and port are not compared.
    if (QUrl(message.frameOrigin).host().toLower() != m_configuration.hosts.deliveryPageHost)
        return;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(message.body.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return;
    const QJsonObject body = document.object();
    const QJsonValue kind = body.value(QLatin1String("kind"));
    const QJsonValue value = body.value(QLatin1String("value"));
    if (!kind.isString() || !value.isString())
        return;
    if (kind.toString() == QLatin1String("manifest"))
        handleManifestMessage(value.toString());
    else if (kind.toString() == QLatin1String("oss"))
        handleStorageURLMessage(value.toString());
}

void WebEngineCourtManifestDiscoverer::handleManifestMessage(const QString &value)
{
    const QByteArray bytes = value.toUtf8();
    if (bytes.size() > maximumManifestBytes)
        return;
    QList<CourtRemoteDocument> documents;
    try {
        documents = CourtDocumentManifest::parse(bytes, m_policy);
    } catch (const CourtDownloadError &) {
        return;
    }
    bool added = false;
    for (const CourtRemoteDocument &document : std::as_const(documents))
        insertDocument(document, added);
    if (added)
        scheduleQuietCompletion();
}

void WebEngineCourtManifestDiscoverer::handleStorageURLMessage(const QString &value)
{
    const std::optional<CourtRemoteDocument> document = m_policy.remoteDocument(value);
    if (!document)
        return;
    bool added = false;
    insertDocument(*document, added);
    if (added)
        scheduleQuietCompletion();
}

void WebEngineCourtManifestDiscoverer::insertDocument(const CourtRemoteDocument &document, bool &added)
{
    if (m_discovered.contains(document))
        return;
    m_discovered.insert(document);
    added = true;
}

void WebEngineCourtManifestDiscoverer::scheduleQuietCompletion()
{
    m_quietTimer.start(m_configuration.quietPeriod);
}

void WebEngineCourtManifestDiscoverer::confirmQuiet()
{
    if (!m_pending)
        return;
    if (!m_session) {
        finish();
        return;
    }
    // A busy event loop can let the quiet period pass while the page's messages still wait in it: the
    // page is quiet only once everything it posted has arrived.
    const QPointer<WebEngineCourtManifestDiscoverer> guard(this);
    const quint64 number = m_pending->number;
    m_session->requestUndeliveredMessageCount([guard, number](int undelivered) {
        if (!guard || !guard->m_pending || guard->m_pending->number != number)
            return;
        // A new document since the question was asked has started the quiet period again.
        if (guard->m_quietTimer.isActive())
            return;
        if (undelivered > 0)
            guard->scheduleQuietCompletion();
        else
            guard->finish();
    });
}

void WebEngineCourtManifestDiscoverer::finishAtHardLimit()
{
    if (!m_pending)
        return;
    if (m_discovered.isEmpty()) {
        finish();
        return;
    }
    // The page was still reporting documents, or had not handed over all it reported: the list may be
    // short, and a short list must not pass for the page's documents.
    const PendingDiscovery pending = *m_pending;
    cleanup();
    fail(*pending.promise, CourtDownloadError(CourtDownloadError::Case::incompleteManifest));
}

void WebEngineCourtManifestDiscoverer::finish()
{
    if (!m_pending)
        return;
    QList<CourtRemoteDocument> documents = m_discovered.values();
    std::sort(documents.begin(), documents.end(), &WebEngineCourtManifestDiscoverer::documentPrecedes);
    const std::optional<QString> navigationError = m_navigationError;
    const PendingDiscovery pending = *m_pending;
    cleanup();
    if (!documents.isEmpty())
        resolve(*pending.promise, documents);
    else if (navigationError)
        fail(*pending.promise, CourtDownloadError::network(*navigationError));
    else
        fail(*pending.promise, CourtDownloadError(CourtDownloadError::Case::emptyManifest));
}

void WebEngineCourtManifestDiscoverer::cancelPendingDiscovery(quint64 number)
{
    if (!m_pending || m_pending->number != number)
        return;
    const PendingDiscovery pending = *m_pending;
    cleanup();
    fail(*pending.promise, CourtDownloadError(CourtDownloadError::Case::cancelled));
}

void WebEngineCourtManifestDiscoverer::cleanup()
{
    m_hardLimitTimer.stop();
    m_quietTimer.stop();
    m_clickTimer.stop();
    m_interactionRunning = false;
    m_clickPassCount = 0;
    if (m_session) {
        m_session->disconnect(this);
        m_session->stopLoading();
        // A signal of the session may be on the stack: it goes when control is back in the event loop.
        m_session->deleteLater();
        m_session = nullptr;
    }
    m_pending.reset();
    m_discovered.clear();
    m_navigationError.reset();
}

QString WebEngineCourtManifestDiscoverer::navigationFailureDetail(const WebNavigationFailure &failure)
{
    using Kind = WebNavigationFailure::Kind;
    switch (failure.kind) {
    case Kind::httpStatus:
        return QStringLiteral("法院送达页面返回 HTTP 状态码 %1。").arg(failure.code);
    case Kind::connection:
        return QStringLiteral("无法连接法院送达页面（网络错误 %1）。").arg(failure.code);
    case Kind::certificate:
        return QStringLiteral("法院送达页面的证书未通过校验（网络错误 %1）。").arg(failure.code);
    case Kind::nameResolution:
        return QStringLiteral("无法解析法院送达页面的域名（网络错误 %1）。").arg(failure.code);
    case Kind::other:
        return QStringLiteral("法院送达页面未能加载（错误 %1）。").arg(failure.code);
    }
    Q_UNREACHABLE();
}

bool WebEngineCourtManifestDiscoverer::documentPrecedes(const CourtRemoteDocument &left, const CourtRemoteDocument &right)
{
    if (left.filename == right.filename)
        return left.remoteURL.toString(QUrl::FullyEncoded) < right.remoteURL.toString(QUrl::FullyEncoded);
    thread_local const QCollator collator = [] {
        // Qt compares plain code units in the C locale, so "10" would come before "2"; the
        // application speaks Chinese, so its collation stands in when no locale is set.
        QLocale locale;
        if (locale.language() == QLocale::C)
            locale = QLocale(QLocale::Chinese, QLocale::China);
        QCollator made{locale};
        made.setNumericMode(true);
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    const int order = collator.compare(left.filename, right.filename);
    // Names the collation holds equal (they differ in case only) still need one fixed order.
    return order != 0 ? order < 0 : left.filename < right.filename;
}
