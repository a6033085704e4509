/*
 * Compares each query's peer host with two exact loopback spellings; "::1" would get the proxy.
 */
#include "CourtSiteProxyFactory.h"

QList<QNetworkProxy> CourtSiteProxyFactory::queryProxy(const QNetworkProxyQuery &query)
{
    const QString host = query.peerHostName();
    if (host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost"))
        return {QNetworkProxy::NoProxy};
    return {m_proxy};
}
