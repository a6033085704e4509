/*
 * Forwards page discovery to an implementation that a shared library provides, and loads that
 * library at the first request. discoverDocuments asks loadedDiscoverer for the implementation,
 * which finds the module, resolves its factory and keeps both results in members, so later
 * requests reuse them. If either step fails, no discoverer is stored and the next request tries
 * again.
 */
#include "OnDemandCourtManifestDiscoverer.h"

#include "model/CourtDownloadError.h"
#include "platform/core/ModuleLocation.h"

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
    // Runs inside the coroutine, so a load failure reaches the caller when the task is awaited.
    CourtDocumentManifestDiscovering &discoverer = loadedDiscoverer();
    co_return co_await discoverer.discoverDocuments(std::move(pageURL), std::move(stopToken));
}

CourtDocumentManifestDiscovering &OnDemandCourtManifestDiscoverer::loadedDiscoverer()
{
    if (m_discoverer)
        return *m_discoverer;
    // A module that loaded but lacks the factory symbol stays here, so a retry repeats only the
    // symbol lookup.
    if (!m_module)
        m_module = ModuleLocation::loadFirst(m_modulePaths);
    const auto factory = m_module ? reinterpret_cast<Factory>(m_module->resolve(factorySymbol)) : nullptr;
    if (!factory)
        throw CourtDownloadError::network(QStringLiteral("未能载入法院页面组件 %1").arg(
            QStringLiteral(TESSARUNE_COURT_PAGE_MODULE_FILE)));
    m_discoverer.reset(factory(m_configuration));
    return *m_discoverer;
}
