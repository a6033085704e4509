/*
 * Applies the navigation rule to requests on their way to the network. Only requests that load a
 * document into a frame are judged; images, scripts and other resources pass.
 */
#include "NavigationRequestFilter.h"

NavigationRequestFilter::NavigationRequestFilter(std::function<bool(const QUrl &)> allowsNavigation, QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent)
    , m_allowsNavigation(std::move(allowsNavigation))
{
}

void NavigationRequestFilter::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    switch (info.resourceType()) {
    case QWebEngineUrlRequestInfo::ResourceTypeMainFrame:
    case QWebEngineUrlRequestInfo::ResourceTypeSubFrame:
    // Preloads fetch such documents alongside a starting service worker, so they need the same
    // check.
    case QWebEngineUrlRequestInfo::ResourceTypeNavigationPreloadMainFrame:
    case QWebEngineUrlRequestInfo::ResourceTypeNavigationPreloadSubFrame:
        // With no rule, frame requests are blocked.
        if (!m_allowsNavigation || !m_allowsNavigation(info.requestUrl()))
            info.block(true);
        return;
    default:
        return;
    }
}
