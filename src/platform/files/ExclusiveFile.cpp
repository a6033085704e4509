#include "ExclusiveFile.h"

#include "platform/files/FileSystemError.h"
#include "platform/files/PosixFiles.h"

#include <cerrno>
#include <fcntl.h>

namespace {
// What a file system that keeps no permission bits answers a mode change with (FAT and exFAT drives
// through FUSE answer ENOSYS, some shares EPERM): there every file has the mode the mount gives it.
bool keepsNoModes(int errorNumber)
{
    return errorNumber == ENOSYS || errorNumber == EPERM || errorNumber == EOPNOTSUPP;
}

// The file just created goes again while its name still shows it; any doubt leaves it in place.
void removeCreated(const QString &name, int directory, int file)
{
    try {
        const FileStatus created = PosixFiles::status(file);
        const std::optional<FileStatus> named = PosixFiles::status(name, directory);
        if (named && named->kind == FileKind::regular && named->identity == created.identity)
            PosixFiles::unlink(name, directory);
    } catch (const FileSystemError &) {
        // It stays; the caller's error says why the creation failed.
    }
}
}

FileDescriptor ExclusiveFile::createForReadWrite(const QString &name, int directory, quint32 mode)
{
    int descriptor;
    do {
        descriptor = ::openat(directory, PosixFiles::encodedPath(name).constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        throw FileSystemError(QStringLiteral("openat"), errno, name);
    FileDescriptor file(descriptor);
    try {
        PosixFiles::changeMode(file.get(), mode);
    } catch (const FileSystemError &error) {
        if (keepsNoModes(error.errorNumber()))
            return file;
        removeCreated(name, directory, file.get());
        throw;
    }
    return file;
}
