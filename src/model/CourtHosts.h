#pragma once

#include <QString>

// The two web hosts the court delivery service uses: the page a court message links to and the
// storage the page's documents are fetched from. Both are lower-case DNS names. Code that trusts a
// host takes a CourtHosts value, so tests can point it at a local server.
struct CourtHosts {
    QString deliveryPageHost = QStringLiteral("zxfw.court.gov.cn");
    QString documentStorageHost = QStringLiteral("zxfw.court.gov.cn");

    bool operator==(const CourtHosts &) const = default;

    // The hosts the application talks to.
    static CourtHosts production() { return {}; }
};
