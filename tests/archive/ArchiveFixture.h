#pragma once

#include "common/TestSupport.h"
#include "model/CaseArchiveFailureCategory.h"
#include "model/CaseDocumentArchiveError.h"
#include "model/DeliveryDocument.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <QUuid>

#include <optional>

// A staging root with one task folder, and a case root with one case folder, in a fresh temporary folder.
class ArchiveFixture
{
public:
    ArchiveFixture();

    QString base() const { return m_directory.path(); }
    QString stagingRoot() const { return base() + QStringLiteral("/DownloadStaging"); }
    QString taskFolder() const;
    QString caseRoot() const { return base() + QStringLiteral("/Cases"); }
    QString caseFolder() const { return caseRoot() + QStringLiteral("/(2024)京0105民初1号"); }
    QUuid taskID() const { return m_taskID; }

    // Writes a 0600 PDF into the task folder and returns its document with the digest.
    DeliveryDocument stage(const QString &name, const QByteArray &bytes) const;

private:
    QTemporaryDir m_directory;
    QUuid m_taskID;
};

// Bytes that pass the PDF header check, different for every seed.
QByteArray pdfBytes(int seed, qsizetype size = 4096);

// Every entry of a folder (not below it): a regular file's digest, "link:<target>" for a symbolic link,
// "folder" for a folder, "special" for a pipe or device (never opened).
QMap<QString, QString> folderContents(const QString &folder);
// The names left by an interrupted copy or removal.
bool isArchiveTemporaryName(const QString &name);

// The failure category the store gives each archiver error: only transient ones may be retried.
CaseArchiveFailureCategory categoryOf(CaseDocumentArchiveError::Case errorCase);
