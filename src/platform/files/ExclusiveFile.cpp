#include "ExclusiveFile.h"

#include "platform/files/FileSystemError.h"
#include "platform/files/PosixFiles.h"

#include <cerrno>
#include <fcntl.h>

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
    PosixFiles::changeMode(file.get(), mode);
    return file;
}
