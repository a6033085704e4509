/*
 * Opens an existing regular file for appending and reads its last byte, from which a caller can
 * tell how the present content ends.
 */
#include "AppendingFile.h"

#include "platform/files/FileSystemError.h"
#include "platform/files/PosixFiles.h"

#include <cerrno>
#include <fcntl.h>

FileDescriptor AppendingFile::open(const QString &path)
{
    int descriptor;
    do {
        // Without O_CREAT a missing file is an error. O_NOFOLLOW covers the last path component;
        // links in the folders above are still followed.
        descriptor = ::open(PosixFiles::encodedPath(path).constData(), O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        throw FileSystemError(QStringLiteral("open"), errno, path);
    FileDescriptor file(descriptor);
    if (PosixFiles::status(file.get()).kind != FileKind::regular)
        throw FileSystemError(QStringLiteral("open"), EINVAL, path);
    return file;
}

std::optional<char> AppendingFile::lastByte(int descriptor)
{
    const qint64 size = PosixFiles::status(descriptor).size;
    if (size == 0)
        return std::nullopt;
    char byte = 0;
    // A size of 5 reads offset 4. If the file shrank since its size was taken, no byte comes back
    // and EIO is thrown.
    if (PosixFiles::readAt(descriptor, &byte, 1, size - 1) != 1)
        throw FileSystemError(QStringLiteral("pread"), EIO);
    return byte;
}
