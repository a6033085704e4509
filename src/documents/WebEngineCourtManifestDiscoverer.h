#pragma once

#include "documents/CourtDocumentManifestDiscovering.h"
#include "documents/CourtLinkPolicy.h"
#include "documents/WebEngineCourtManifestDiscovererConfiguration.h"
#include "platform/web/WebNavigationFailure.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QTimer>

#include <memory>
#include <optional>

class HiddenWebPageSession;
struct WebScriptMessage;

// Opens the court delivery page in a hidden page session that keeps nothing, lets the page scripts
// report the document list and the storage links the page uses, clicks the entries that name PDFs,
// and ends the session after a quiet period or at a hard limit. One session at a time; main thread.
// A session that reaches the hard limit with documents never went quiet, so its list may be short: it
// fails as a page that did not finish listing, and a new attempt waits for the page again.
class WebEngineCourtManifestDiscoverer final : public QObject, public CourtDocumentManifestDiscovering
{
    Q_OBJECT

public:
    // Manifest messages with more UTF-8 bytes than this are dropped.
    static constexpr qsizetype maximumManifestBytes = 2097152;

    explicit WebEngineCourtManifestDiscoverer(WebEngineCourtManifestDiscovererConfiguration configuration = {},
                                              QObject *parent = nullptr);
    ~WebEngineCourtManifestDiscoverer() override;

    QCoro::Task<QList<CourtRemoteDocument>> discoverDocuments(QUrl pageURL, std::stop_token stopToken) override;

    // Whether the page session may go there: the blank page, a delivery page or the storage host.
    bool allowsNavigation(const QUrl &url) const;
    // Display order: file names as a person sorts them (digit runs by value), equal names by URL.
    static bool documentPrecedes(const CourtRemoteDocument &left, const CourtRemoteDocument &right);
    // The plain words a failed load of the court page is reported in.
    static QString navigationFailureDetail(const WebNavigationFailure &failure);

private:
    struct PendingDiscovery {
        quint64 number = 0;
        std::shared_ptr<QPromise<QList<CourtRemoteDocument>>> promise {};
    };

    QFuture<QList<CourtRemoteDocument>> start(const QUrl &pageURL);
    void startInteraction();
    void runClickPass();
    void handleScriptMessage(const WebScriptMessage &message);
    void handleManifestMessage(const QString &value);
    void handleStorageURLMessage(const QString &value);
    void insertDocument(const CourtRemoteDocument &document, bool &added);
    void scheduleQuietCompletion();
    void confirmQuiet();
    void finishAtHardLimit();
    void finish();
    void cancelPendingDiscovery(quint64 number);
    void cleanup();

    WebEngineCourtManifestDiscovererConfiguration m_configuration;
    CourtLinkPolicy m_policy;
    QString m_clickScript;
    quint64 m_sessionCount = 0;
    std::optional<PendingDiscovery> m_pending;
    QPointer<HiddenWebPageSession> m_session;
    QSet<CourtRemoteDocument> m_discovered;
    std::optional<QString> m_navigationError;
    QTimer m_hardLimitTimer;
    QTimer m_quietTimer;
    QTimer m_clickTimer;
    bool m_interactionRunning = false;
    int m_clickPassCount = 0;
};
