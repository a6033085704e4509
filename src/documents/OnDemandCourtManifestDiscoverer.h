#pragma once

#include "documents/CourtDocumentManifestDiscovering.h"
#include "documents/WebEngineCourtManifestDiscovererConfiguration.h"

#include <QStringList>

#include <memory>

class QLibrary;

// The WebEngine page session lives in a module of its own ("tessarune-court-page.so"), loaded the first
// time a page is asked for: the browser engine it links is most of what the program would otherwise map
// and relocate before its first window. Behaves as WebEngineCourtManifestDiscoverer does once loaded; a
// module that cannot be loaded fails each discovery with `network`. The module stays loaded. Main thread.
class OnDemandCourtManifestDiscoverer final : public CourtDocumentManifestDiscovering
{
public:
    // The module's entry point, called once with the configuration; the caller owns the result.
    using Factory = CourtDocumentManifestDiscovering *(*)(const WebEngineCourtManifestDiscovererConfiguration &);
    static constexpr const char *factorySymbol = "tessaruneCreateCourtManifestDiscoverer";

    // `modulePaths`: where to look, first found wins; by default where ModuleLocation says.
    explicit OnDemandCourtManifestDiscoverer(WebEngineCourtManifestDiscovererConfiguration configuration = {},
                                             QStringList modulePaths = defaultModulePaths());
    ~OnDemandCourtManifestDiscoverer() override;

    QCoro::Task<QList<CourtRemoteDocument>> discoverDocuments(QUrl pageURL, std::stop_token stopToken) override;

    static QStringList defaultModulePaths();

private:
    CourtDocumentManifestDiscovering &loadedDiscoverer();

    WebEngineCourtManifestDiscovererConfiguration m_configuration;
    QStringList m_modulePaths;
    std::unique_ptr<QLibrary> m_module;
    std::unique_ptr<CourtDocumentManifestDiscovering> m_discoverer;
};
