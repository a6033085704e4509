/*
 * Answers a web page's requests to the browser with no user present: navigation goes to a rule
 * given at construction, while windows, files, dialogs, permissions and credentials are turned
 * down. Some requests arrive as signals, connected in the constructor, and the rest as virtual
 * calls, overridden here. Console output doubles as the channel for script messages: a line the
 * relay recognises is counted for its document and, if short enough, emitted as a signal. The
 * relay is borrowed and must outlive the page.
 */
#include "HiddenWebPage.h"

#include <QAuthenticator>
#include <QCryptographicHash>
#include <QWebEngineCertificateError>
#include <QWebEngineClientCertificateSelection>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>

// The profile is not owned either, and the page must be destroyed before it.
HiddenWebPage::HiddenWebPage(QWebEngineProfile *profile, std::function<bool(const QUrl &)> allowsNavigation,
                             const ScriptMessageRelay *relay, qsizetype maximumMessageLength,
                             std::optional<QByteArray> pinnedTestCertificateSha256)
    : QWebEnginePage(profile)
    , m_allowsNavigation(std::move(allowsNavigation))
    , m_relay(relay)
    , m_maximumMessageLength(maximumMessageLength)
    , m_pinnedTestCertificateSha256(std::move(pinnedTestCertificateSha256))
{
    settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings()->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    connect(this, &QWebEnginePage::certificateError, this, &HiddenWebPage::decideCertificate);
    refusePermissions();
}

void HiddenWebPage::refusePermissions()
{
    connect(this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl &origin, Feature feature) {
        // The answer holds for this pair of origin and feature, so another origin asks anew.
        setFeaturePermission(origin, feature, PermissionDeniedByUser);
    });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::selectClientCertificate, this,
            [](QWebEngineClientCertificateSelection selection) { selection.selectNone(); });
    // A null authenticator cancels the request for credentials.
    connect(this, &QWebEnginePage::authenticationRequired, this,
            [](const QUrl &, QAuthenticator *authenticator) { *authenticator = QAuthenticator(); });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
            [](const QUrl &, QAuthenticator *authenticator, const QString &) { *authenticator = QAuthenticator(); });
}

void HiddenWebPage::decideCertificate(const QWebEngineCertificateError &error) const
{
    // Accepting and rejecting are not const, so the decision is made on a copy, which answers the
    // same request.
    QWebEngineCertificateError decision = error;
    const QList<QSslCertificate> chain = error.certificateChain();
    // The pin covers only the leaf certificate, as the raw SHA-256 digest of the whole
    // certificate, so a renewed one no longer matches even with the same key. With no pin set this
    // is false, and the empty check must come before first().
    const bool pinned = m_pinnedTestCertificateSha256 && error.isOverridable() && !chain.isEmpty()
        && chain.first().digest(QCryptographicHash::Sha256) == *m_pinnedTestCertificateSha256;
    if (pinned)
        decision.acceptCertificate();
    else
        decision.rejectCertificate();
}

bool HiddenWebPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool)
{
    // A missing rule refuses everything; calling an empty std::function would throw.
    return m_allowsNavigation && m_allowsNavigation(url);
}

QWebEnginePage *HiddenWebPage::createWindow(WebWindowType)
{
    // Null refuses the window. The setting in the constructor concerns scripts only, so links that
    // ask for a new window end here.
    return nullptr;
}

QStringList HiddenWebPage::chooseFiles(FileSelectionMode, const QStringList &, const QStringList &)
{
    // An empty list means that nothing was chosen.
    return {};
}

// Returning at once dismisses the alert, so the page's script is not left waiting.
void HiddenWebPage::javaScriptAlert(const QUrl &, const QString &)
{
}

bool HiddenWebPage::javaScriptConfirm(const QUrl &, const QString &)
{
    // The script sees the same answer as from Cancel.
    return false;
}

bool HiddenWebPage::javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *)
{
    // Counts as Cancel, so the result is left unset.
    return false;
}

void HiddenWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int,
                                             const QString &)
{
    // Ordinary console output gives nullopt and is dropped.
    std::optional<WebScriptMessage> relayed = m_relay->messageFromConsoleLine(message);
    if (!relayed)
        return;
    // Counting comes before the length check, so a message refused for its size still counts as
    // arrived. With three lines written and one too long, the count is 3 and the session reports 0
    // undelivered, not 1.
    ++m_receivedLineCounts[relayed->document];
    // A body of exactly the maximum length still passes.
    if (relayed->body.size() > m_maximumMessageLength)
        return;
    Q_EMIT scriptMessageReceived(*relayed);
}
