#pragma once

#include "platform/web/ScriptMessageRelay.h"
#include "platform/web/WebNavigationFailure.h"
#include "platform/web/WebPageSessionConfiguration.h"
#include "platform/web/WebScriptMessage.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

class HiddenWebPage;
class NavigationRequestFilter;
class QWebEngineLoadingInfo;
class QWebEngineProfile;
class QWebEngineView;

// One page loaded in a hidden browser page with a profile of its own that keeps nothing: no disk
// cache, no persistent cookies or storage, gone when the session is. The configured page scripts run
// in every frame before the page's own; they post messages as ScriptMessageRelay describes.
// Main thread only. Delete it with deleteLater when a signal of its own may still be on the stack.
class HiddenWebPageSession final : public QObject
{
    Q_OBJECT

public:
    explicit HiddenWebPageSession(WebPageSessionConfiguration configuration, QObject *parent = nullptr);
    ~HiddenWebPageSession() override;

    void load(const QUrl &url);
    // Runs in the main frame, in the isolated world: the page's scripts can neither see nor change
    // the functions it uses. The result is not kept.
    void evaluateScript(const QString &source);
    void stopLoading();
    // Calls back, later, with how many messages the main frame's document has posted by the relay's own
    // count that have not arrived yet (0 when the frame has no relay). Not called once the session is gone.
    void requestUndeliveredMessageCount(std::function<void(int)> callback);

Q_SIGNALS:
    void scriptMessageReceived(const WebScriptMessage &message);
    // A main-frame navigation loaded.
    void navigationFinished();
    // A main-frame navigation failed; a refused navigation is not a failure.
    void navigationFailed(const WebNavigationFailure &failure);

private:
    static WebNavigationFailure failureOf(const QWebEngineLoadingInfo &loading);
    void installScripts(const QStringList &pageScripts);

    ScriptMessageRelay m_relay;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // Declared in this order so the view goes first, then the page, its profile and the profile's filter.
    std::unique_ptr<NavigationRequestFilter> m_filter;
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<HiddenWebPage> m_page;
    std::unique_ptr<QWebEngineView> m_view;
};
