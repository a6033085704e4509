#pragma once

#include <QByteArray>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QUrl>

#include <optional>

// Where the signed release feed lives and the key that signs it; both empty means no feed.
struct UpdateFeedConfiguration {
    QUrl feedURL {};
    // The raw 32-byte Ed25519 public key.
    QByteArray publicKey {};
    qint64 maximumFeedBytes = 1048576;
    qint64 maximumPackageBytes = 536870912;
    int timeoutMilliseconds = 30000;
    // Absent: the system's default, read when a request is made (reading it loads the TLS backend).
    std::optional<QSslConfiguration> tlsConfiguration {};
    // Absent: the application's proxy setting.
    std::optional<QNetworkProxy> proxy {};

    bool operator==(const UpdateFeedConfiguration &) const = default;

    bool isConfigured() const { return feedURL.isValid() && !feedURL.isEmpty() && publicKey.size() == 32; }
    // The build's settings: the feed URL and the base64 public key given to CMake.
    static UpdateFeedConfiguration build();
};
