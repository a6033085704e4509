/*
 * Builds the staging and case folders that archive tests work in and describes folders in a form
 * that can be compared. Documents are staged as real files with matching digests, and a later
 * folderContents() call shows what a step changed.
 */
#include "ArchiveFixture.h"

#include "common/TestSupport.h"
#include "platform/files/Sha256.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

ArchiveFixture::ArchiveFixture()
    : m_taskID(QUuid::createUuid())
{
    QDir().mkpath(taskFolder());
    QDir().mkpath(caseFolder());
}

QString ArchiveFixture::taskFolder() const
{
    return stagingRoot() + QLatin1Char('/') + m_taskID.toString(QUuid::WithoutBraces).toLower();
}

DeliveryDocument ArchiveFixture::stage(const QString &name, const QByteArray &bytes) const
{
    const QString path = taskFolder() + QLatin1Char('/') + name;
    writeTestFile(path, bytes);
    // Set after writing, since the file has to exist before its mode can be narrowed.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return {.id = QUuid::createUuid(), .name = name, .sha256 = sha256Hex(bytes), .localPath = path};
}

// The 32-bit state wraps, so a seed gives the same bytes on each run. For seed 1 the header takes
// 18 bytes and 4078 generated ones fill the default 4096. A size below the header's length cuts
// the header itself.
QByteArray pdfBytes(int seed, qsizetype size)
{
    QByteArray bytes = "%PDF-1.7\n% seed " + QByteArray::number(seed) + "\n";
    quint32 state = quint32(seed) * 2654435761u + 1;
    while (bytes.size() < size) {
        state = state * 1664525u + 1013904223u;
        bytes.append(char(state >> 24));
    }
    bytes.truncate(size);
    return bytes;
}

QMap<QString, QString> folderContents(const QString &folder)
{
    QMap<QString, QString> contents;
    // Hidden and System bring in dot files, broken links and pipes.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // Links go first because isDir() and isFile() would answer for the target.
        if (entry.isSymLink())
            contents.insert(entry.fileName(), QStringLiteral("link:") + entry.symLinkTarget());
        else if (entry.isDir())
            contents.insert(entry.fileName(), QStringLiteral("folder"));
        else if (!entry.isFile())
            contents.insert(entry.fileName(), QStringLiteral("special"));
        else
            contents.insert(entry.fileName(), Sha256::hex(Sha256::ofFile(entry.filePath())));
    }
    return contents;
}

bool isArchiveTemporaryName(const QString &name)
{
    return name.startsWith(QLatin1String(".tessarune-")) && name.endsWith(QLatin1String(".tmp"));
}

CaseArchiveFailureCategory categoryOf(CaseDocumentArchiveError::Case errorCase)
{
    return CaseDocumentArchiveError::failureCategory(errorCase);
}
