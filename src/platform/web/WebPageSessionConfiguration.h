#pragma once

#include <QByteArray>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// What a hidden page session may load, which scripts it runs and which messages it hears.
struct WebPageSessionConfiguration {
    // Asked for every navigation, main frame and sub-frames, redirects included; may be called on any
    // thread. Without one nothing loads.
    std::function<bool(const QUrl &)> allowsNavigation {};
    // Injected into the page's own world of every frame when its document is created, before any
    // script of the page runs.
    QStringList pageScripts {};
    // The handler names a page script may post to (see HiddenWebPageSession).
    QStringList messageHandlerNames {};
    // Longer message bodies (UTF-16 units) are dropped before anyone parses them.
    qsizetype maximumMessageLength = 1048576;
    // Tests only: the SHA-256 of a server certificate accepted although no trusted authority issued it.
    std::optional<QByteArray> pinnedTestCertificateSha256 {};
};
