/*
 * Lists, opens and removes folder contents relative to open directory descriptors instead of full
 * paths. Removal builds on the other two: it opens a folder, checks that it is the one it
 * examined, lists it, empties it depth first and then removes it by name from its parent. Opening
 * a deeper path repeats the single-folder step, so a link is refused at whichever level it stands.
 */
#include "DirectoryTree.h"

#include "platform/files/FileSystemError.h"
#include "platform/files/PosixFiles.h"

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QList<DirectoryEntry> DirectoryTree::entries(int directory, QStringList *undecodableNames)
{
    // fdopendir takes the descriptor over, so it gets its own copy.
    const int copy = ::fcntl(directory, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        throw FileSystemError(QStringLiteral("fcntl"), errno);
    DIR *stream = ::fdopendir(copy);
    if (!stream) {
        // Saved first, because close() may overwrite errno.
        const int error = errno;
        ::close(copy);
        throw FileSystemError(QStringLiteral("fdopendir"), error);
    }
    // The copy shares its read position with the original; start from the first entry.
    ::rewinddir(stream);
    QList<QString> names;
    for (;;) {
        // readdir returns null both at the end and on failure, and leaves errno alone at the end;
        // clearing it before the call tells the two apart.
        errno = 0;
        const dirent *entry = ::readdir(stream);
        if (!entry) {
            const int error = errno;
            ::closedir(stream);
            if (error != 0)
                throw FileSystemError(QStringLiteral("readdir"), error);
            break;
        }
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QString decoded = QFile::decodeName(name);
        // Decoding and encoding again must give the same bytes, otherwise the decoded name would
        // address a different entry or none.
        if (QFile::encodeName(decoded) != name) {
            if (undecodableNames)
                undecodableNames->append(decoded);
            continue;
        }
        names.append(decoded);
    }
    QList<DirectoryEntry> result;
    result.reserve(names.size());
    for (const QString &name : names) {
        // An entry removed since the listing is simply gone.
        if (const std::optional<FileStatus> status = PosixFiles::status(name, directory))
            result.append(DirectoryEntry{.name = name, .status = *status});
    }
    return result;
}

FileDescriptor DirectoryTree::openFolder(const QString &name, int directory)
{
    try {
        return PosixFiles::openDirectory(name, directory);
    } catch (const FileSystemError &error) {
        // ENOTDIR can mean a link or a plain file, so the name is examined again. Just a link
        // becomes ELOOP; otherwise the original error goes on.
        if (error.errorNumber() != ENOTDIR)
            throw;
        const std::optional<FileStatus> status = PosixFiles::status(name, directory);
        if (status && status->kind == FileKind::symbolicLink)
            throw FileSystemError(QStringLiteral("openat"), ELOOP, name);
        throw;
    }
}

FileDescriptor DirectoryTree::openBelow(int directory, const QString &relativePath)
{
    // Opening "." yields a separate descriptor, so the caller's own is not replaced during the
    // walk. An empty path returns the starting folder, and a leading slash is skipped: "/a//b"
    // means a, then b, below `directory`.
    FileDescriptor current = PosixFiles::openDirectory(QStringLiteral("."), directory);
    const QStringList components = relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &component : components) {
        // Going up could leave the starting folder, so such a path is refused even where it would
        // come back.
        if (component == QLatin1String(".."))
            throw FileSystemError(QStringLiteral("openat"), EINVAL, relativePath);
        if (component == QLatin1String("."))
            continue;
        current = openFolder(component, current.get());
    }
    return current;
}

void DirectoryTree::removeRecursively(const QString &name, int parent)
{
    const std::optional<FileStatus> status = PosixFiles::status(name, parent);
    if (!status)
        return;
    // A link is unlinked here as an item of its own, leaving its target untouched.
    if (status->kind != FileKind::directory) {
        PosixFiles::unlink(name, parent);
        return;
    }
    const FileDescriptor folder = openFolder(name, parent);
    // The folder opened must be the one examined, not something moved into its place since.
    if (PosixFiles::status(folder.get()).identity != status->identity)
        throw FileSystemError(QStringLiteral("openat"), ESTALE, name);
    // The listing is complete before the first removal, so deleting does not disturb the reading
    // of the folder. One folder stays open per level of depth, and an error on the way leaves what
    // was already removed gone.
    for (const DirectoryEntry &entry : entries(folder.get()))
        removeRecursively(entry.name, folder.get());
    PosixFiles::removeDirectory(name, parent);
}

void DirectoryTree::changeMode(const QString &name, quint32 mode, int directory)
{
    // Unlike a mode given at creation, this one is not reduced by the umask.
    if (::fchmodat(directory, PosixFiles::encodedPath(name).constData(), mode_t(mode), AT_SYMLINK_NOFOLLOW) != 0)
        throw FileSystemError(QStringLiteral("fchmodat"), errno, name);
}
