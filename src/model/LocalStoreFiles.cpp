/*
 * Prepares private folders and files for the local stores, names their temporary files and sweeps
 * up leftovers. Naming and sweeping form a pair: the pattern in removeTemporaries() recognises the
 * form temporaryName() builds, upper-case hex included, so a change to one needs the same change
 * in the other. Both removals open the folder first, then check and unlink by bare name through
 * that descriptor.
 */
#include "LocalStoreFiles.h"

#include "platform/files/DirectoryTree.h"
#include "platform/files/FileSystemError.h"
#include "platform/files/PosixFiles.h"
#include "platform/files/SafeFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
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
    // The refusals are raised before changeMode() is reached; nothing at the path gives ENOENT.
    const std::optional<FileStatus> status = PosixFiles::status(path);
    if (!status)
        throw FileSystemError(QStringLiteral("fchmodat"), ENOENT, path);
    if (status->kind != FileKind::regular)
        throw FileSystemError(QStringLiteral("fchmodat"), status->kind == FileKind::symbolicLink ? ELOOP : EINVAL, path);
    DirectoryTree::changeMode(path, 0600, PosixFiles::currentDirectory);
}

QString LocalStoreFiles::temporaryName(const QString &prefix, const QString &suffix)
{
    // Prefix "pdf-merge" with suffix ".pdf" gives ".pdf-merge-", then the 36 characters of the
    // UUID, then ".pdf".
    return QLatin1Char('.') + prefix + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
           + suffix;
}

QString LocalStoreFiles::folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

int LocalStoreFiles::removeTemporaries(const QString &folder, const QStringList &prefixes, const QString &suffix)
{
    // Escaping makes a dot or other special character in a prefix match only itself; "a" and "b"
    // join to (?:a|b).
    QStringList escaped;
    for (const QString &prefix : prefixes)
        escaped.append(QRegularExpression::escape(prefix));
    const QRegularExpression pattern(
        QStringLiteral("^\\.(?:%1)-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}%2$")
            .arg(escaped.join(QLatin1Char('|')), QRegularExpression::escape(suffix)));
    const FileDescriptor directory = PosixFiles::openDirectory(QFileInfo(folder).absoluteFilePath());
    int removed = 0;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (!pattern.match(name).hasMatch())
            continue;
        // QDir::Files also lists links to files, so the entry's own kind decides here. A name gone
        // since the listing is skipped.
        const std::optional<FileStatus> status = PosixFiles::status(name, directory.get());
        if (!status || status->kind != FileKind::regular)
            continue;
        PosixFiles::unlink(name, directory.get());
        ++removed;
    }
    return removed;
}

void LocalStoreFiles::removeTemporary(const QString &folder, const QString &name)
{
    const FileDescriptor directory = PosixFiles::openDirectory(QFileInfo(folder).absoluteFilePath());
    const std::optional<FileStatus> status = PosixFiles::status(name, directory.get());
    // A missing name is silently nothing to do.
    if (status && status->kind == FileKind::regular)
        PosixFiles::unlink(name, directory.get());
}
