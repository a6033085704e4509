#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// One release as the signed feed describes it.
struct UpdateRelease {
    QString version {};
    QString notes {};
    QUrl packageURL {};
    qint64 packageSize = 0;
    // Ed25519 signature of the package's bytes.
    QByteArray packageSignature {};

    bool operator==(const UpdateRelease &) const = default;
};
