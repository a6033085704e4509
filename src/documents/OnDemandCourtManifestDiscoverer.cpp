#include "OnDemandCourtManifestDiscoverer.h"

#include "model/CourtDownloadError.h"
#include "platform/core/ModuleLocation.h"

#include <QFileInfo>
#include <QLibrary>

OnDemandCourtManifestDiscoverer::OnDemandCourtManifestDiscoverer(
    WebEngineCourtManifestDiscovererConfiguration configuration, QStringList modulePaths)
    : m_configuration(std::move(configuration))
    , m_modulePaths(std::move(modulePaths))
{
}

// The discoverer goes first: its code is the module's, which is never unloaded.
OnDemandCourtManifestDiscoverer::~OnDemandCourtManifestDiscoverer()
{
    m_discoverer.reset();
}

QStringList OnDemandCourtManifestDiscoverer::defaultModulePaths()
{
    return ModuleLocation::candidatePaths(QStringLiteral(TESSARUNE_COURT_PAGE_MODULE_FILE));
}

QCoro::Task<QList<CourtRemoteDocument>> OnDemandCourtManifestDiscoverer::discoverDocuments(QUrl pageURL,
                                                                                          std::stop_token stopToken)
{
    CourtDocumentManifestDiscovering &discoverer = loadedDiscoverer();
    co_return co_await discoverer.discoverDocuments(std::move(pageURL), std::move(stopToken));
}

CourtDocumentManifestDiscovering &OnDemandCourtManifestDiscoverer::loadedDiscoverer()
{
    if (m_discoverer)
        return *m_discoverer;
    if (!m_module) {
        for (const QString &path : std::as_const(m_modulePaths)) {
            if (!QFileInfo(path).isFile())
                continue;
            auto module = std::make_unique<QLibrary>(path);
            if (module->load()) {
                m_module = std::move(module);
                break;
            }
            qWarning("court page module %s: %s", qPrintable(path), qPrintable(module->errorString()));
        }
    }
    const auto factory = m_module ? reinterpret_cast<Factory>(m_module->resolve(factorySymbol)) : nullptr;
    if (!factory)
        throw CourtDownloadError::network(QStringLiteral("未能载入法院页面组件 %1").arg(
            QStringLiteral(TESSARUNE_COURT_PAGE_MODULE_FILE)));
    m_discoverer.reset(factory(m_configuration));
    return *m_discoverer;
}
