#pragma once

#include "model/CourtHosts.h"

#include <QByteArray>

#include <chrono>
#include <optional>

// The hosts and the clock of a court page session.
struct WebEngineCourtManifestDiscovererConfiguration {
    CourtHosts hosts = CourtHosts::production();
    // The click script runs when the page has loaded and then after each interval, this many times.
    std::chrono::milliseconds clickInterval {3000};
    int clickRunCount = 18;
    // The session ends this long after the last message that added a document…
    std::chrono::milliseconds quietPeriod {2000};
    // …and at the latest this long after the page was requested, then without a list: the page had not
    // gone quiet, so what was found may not be all it lists (incompleteManifest).
    std::chrono::milliseconds hardLimit {60000};
    // Tests only: the SHA-256 of the local test server's certificate, accepted although no trusted
    // authority issued it. The application never sets it.
    std::optional<QByteArray> pinnedTestCertificateSha256 {};

    bool operator==(const WebEngineCourtManifestDiscovererConfiguration &) const = default;
};
