#pragma once

#include <QNetworkProxyFactory>

// Loopback traffic (the calendar server) goes direct; the court's names go through the test site.
class CourtSiteProxyFactory final : public QNetworkProxyFactory
{
public:
    explicit CourtSiteProxyFactory(QNetworkProxy proxy) : m_proxy(std::move(proxy)) {}
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override;

private:
    QNetworkProxy m_proxy;
};
