#include "HiddenWebPageSession.h"

#include "platform/web/HiddenWebPage.h"
#include "platform/web/NavigationRequestFilter.h"

#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <algorithm>

HiddenWebPageSession::HiddenWebPageSession(WebPageSessionConfiguration configuration, QObject *parent)
    : QObject(parent)
    , m_relay(configuration.messageHandlerNames)
    , m_filter(std::make_unique<NavigationRequestFilter>(configuration.allowsNavigation))
    // A profile without a storage name is off the record: nothing of it reaches the disk.
    , m_profile(std::make_unique<QWebEngineProfile>())
{
    m_profile->setHttpCacheType(QWebEngineProfile::NoCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->setSpellCheckEnabled(false);
    m_profile->setUrlRequestInterceptor(m_filter.get());
    connect(m_profile.get(), &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest *download) { download->cancel(); });

    m_page = std::make_unique<HiddenWebPage>(m_profile.get(), std::move(configuration.allowsNavigation), &m_relay,
                                             configuration.maximumMessageLength,
                                             std::move(configuration.pinnedTestCertificateSha256));
    // The courts' pages are laid out for a desktop window: a page without a view lays out at 640×480.
    // The view is sized but never shown, so the page keeps the viewport and nothing reaches the screen.
    m_view = std::make_unique<QWebEngineView>();
    m_view->setAttribute(Qt::WA_DontShowOnScreen);
    m_view->setPage(m_page.get());
    m_view->resize(1280, 900);
    installScripts(configuration.pageScripts);
    connect(m_page.get(), &HiddenWebPage::scriptMessageReceived, this, &HiddenWebPageSession::scriptMessageReceived);
    connect(m_page.get(), &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &loading) {
        if (loading.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
            Q_EMIT navigationFinished();
        else if (loading.status() == QWebEngineLoadingInfo::LoadFailedStatus)
            Q_EMIT navigationFailed(failureOf(loading));
    });
}

// The error string of a failed load can be the markup of the browser's error page; the domain and
// code say the same in a form the caller can word itself.
WebNavigationFailure HiddenWebPageSession::failureOf(const QWebEngineLoadingInfo &loading)
{
    using Kind = WebNavigationFailure::Kind;
    switch (loading.errorDomain()) {
    case QWebEngineLoadingInfo::HttpStatusCodeDomain:
        return {.kind = Kind::httpStatus, .code = loading.errorCode()};
    case QWebEngineLoadingInfo::ConnectionErrorDomain:
    case QWebEngineLoadingInfo::HttpErrorDomain:
        return {.kind = Kind::connection, .code = loading.errorCode()};
    case QWebEngineLoadingInfo::CertificateErrorDomain:
        return {.kind = Kind::certificate, .code = loading.errorCode()};
    case QWebEngineLoadingInfo::DnsErrorDomain:
        return {.kind = Kind::nameResolution, .code = loading.errorCode()};
    case QWebEngineLoadingInfo::NoErrorDomain:
    case QWebEngineLoadingInfo::InternalErrorDomain:
    case QWebEngineLoadingInfo::FtpErrorDomain:
        break;
    }
    return {.kind = Kind::other, .code = loading.errorCode()};
}

HiddenWebPageSession::~HiddenWebPageSession()
{
    *m_alive = false;
    m_page->disconnect(this);
    m_view.reset();
    m_page.reset();
    m_profile.reset();
}

void HiddenWebPageSession::installScripts(const QStringList &pageScripts)
{
    // The relay goes first, so it listens before any page script can post.
    QWebEngineScript relay;
    relay.setName(QStringLiteral("tessarune-relay"));
    relay.setSourceCode(m_relay.script());
    relay.setWorldId(QWebEngineScript::ApplicationWorld);
    relay.setInjectionPoint(QWebEngineScript::DocumentCreation);
    relay.setRunsOnSubFrames(true);
    m_page->scripts().insert(relay);

    for (qsizetype index = 0; index < pageScripts.size(); ++index) {
        QWebEngineScript script;
        script.setName(QStringLiteral("tessarune-page-script-%1").arg(index));
        script.setSourceCode(pageScripts[index]);
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setRunsOnSubFrames(true);
        m_page->scripts().insert(script);
    }
}

void HiddenWebPageSession::load(const QUrl &url)
{
    m_page->load(url);
}

void HiddenWebPageSession::evaluateScript(const QString &source)
{
    m_page->runJavaScript(source, QWebEngineScript::ApplicationWorld);
}

void HiddenWebPageSession::stopLoading()
{
    m_page->triggerAction(QWebEnginePage::Stop);
}

void HiddenWebPageSession::requestUndeliveredMessageCount(std::function<void(int)> callback)
{
    // The page answers what is still pending while it is destroyed, so the answer checks the session first.
    m_page->runJavaScript(ScriptMessageRelay::tallyScript(), QWebEngineScript::ApplicationWorld,
                          [this, alive = m_alive, callback = std::move(callback)](const QVariant &result) {
                              if (!*alive)
                                  return;
                              const QVariantMap tally = result.toMap();
                              const int written = tally.value(QStringLiteral("count")).toInt();
                              const int received =
                                  m_page->receivedLineCount(tally.value(QStringLiteral("document")).toString());
                              callback(std::max(0, written - received));
                          });
}
