#pragma once

#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

#include <functional>

// The network side of the navigation rule: a main-frame or sub-frame request, a redirect hop
// included, that the rule refuses is blocked before it leaves, even when the page's own navigation
// check was bypassed.
class NavigationRequestFilter final : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    NavigationRequestFilter(std::function<bool(const QUrl &)> allowsNavigation, QObject *parent = nullptr);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    std::function<bool(const QUrl &)> m_allowsNavigation;
};
