#pragma once

#include "model/CourtHosts.h"

#include <QNetworkProxy>
#include <QSslConfiguration>

#include <chrono>
#include <optional>

// How the PDF fetcher connects: whom it trusts, how long it waits and how much it accepts.
struct NetworkCourtPDFFetcherConfiguration {
    CourtHosts hosts = CourtHosts::production();
    // Absent: the system's default, read when a request is made (reading it loads the TLS backend).
    std::optional<QSslConfiguration> tlsConfiguration {};
    // Absent: the application's proxy setting.
    std::optional<QNetworkProxy> proxy {};
    // The longest wait for more data.
    std::chrono::milliseconds idleTimeout {60000};
    // The whole transfer, redirects included.
    std::chrono::milliseconds transferTimeout {120000};
    qint64 maximumBytes = 104857600;

    bool operator==(const NetworkCourtPDFFetcherConfiguration &) const = default;
};
