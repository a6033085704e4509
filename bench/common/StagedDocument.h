#pragma once

#include "model/DeliveryDocument.h"
#include "platform/files/Sha256.h"

#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>
#include <cstdlib>

// A task's staging folder in a temporary data folder, laid out as the downloader leaves it.
struct BenchStaging {
    QTemporaryDir folder;
    QUuid taskID = QUuid::createUuid();
    QList<DeliveryDocument> documents;

    QString stagingRoot() const { return folder.filePath(QStringLiteral("DownloadStaging")); }
    QString taskFolder() const
    {
        return stagingRoot() + QLatin1Char('/') + taskID.toString(QUuid::WithoutBraces).toLower();
    }
};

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
