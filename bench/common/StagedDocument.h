#pragma once

#include "model/DeliveryDocument.h"
#include "platform/files/Sha256.h"

#include <QFile>
#include <QUuid>

#include <cstdio>
#include <cstdlib>

// Writes one staged document of the benchmark's fixture and describes it as the store would; a fixture
// that cannot be written ends the benchmark.
inline DeliveryDocument writeStagedDocument(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    return {.id = QUuid::createUuid(), .name = name, .sha256 = Sha256::hex(Sha256::ofBytes(bytes)), .localPath = path};
}
