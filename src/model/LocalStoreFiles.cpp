#include "LocalStoreFiles.h"

#include "platform/files/DirectoryTree.h"
#include "platform/files/FileSystemError.h"
#include "platform/files/PosixFiles.h"
#include "platform/files/SafeFiles.h"

#include <QFileInfo>
#include <QUuid>

#include <cerrno>

void LocalStoreFiles::preparePrivateDirectory(const QString &folder)
{
    SafeFiles::createPrivateDirectory(folder);
    // Opened without following a link, so the mode lands on the folder itself.
    const FileDescriptor directory = PosixFiles::openDirectory(QFileInfo(folder).absoluteFilePath());
    PosixFiles::changeMode(directory.get(), 0700);
}

void LocalStoreFiles::setPrivateFileMode(const QString &path)
{
    const std::optional<FileStatus> status = PosixFiles::status(path);
    if (!status)
        throw FileSystemError(QStringLiteral("fchmodat"), ENOENT, path);
    if (status->kind != FileKind::regular)
        throw FileSystemError(QStringLiteral("fchmodat"), status->kind == FileKind::symbolicLink ? ELOOP : EINVAL, path);
    DirectoryTree::changeMode(path, 0600, PosixFiles::currentDirectory);
}

QString LocalStoreFiles::temporaryName(const QString &prefix)
{
    return QLatin1Char('.') + prefix + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
           + QStringLiteral(".tmp");
}

void LocalStoreFiles::replaceFile(const QString &path, const QByteArray &bytes, const QString &temporaryName)
{
    try {
        SafeFiles::writeAtomically(path, bytes, temporaryName);
    } catch (...) {
        const QString temporaryPath = folderOf(path) + QLatin1Char('/') + temporaryName;
        try {
            if (PosixFiles::status(temporaryPath))
                PosixFiles::unlink(temporaryPath);
        } catch (...) {
            // The save's own error is the one to report.
        }
        throw;
    }
}

QString LocalStoreFiles::folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}
