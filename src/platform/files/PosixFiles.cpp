/*
 * Wraps the system calls for files so that a failure arrives as a FileSystemError and an opened
 * descriptor as an owning FileDescriptor. Names are encoded on the way in and resolved against a
 * directory descriptor; raw stat results are turned into FileStatus by one shared function.
 * Opening, reading and writing repeat a call that a signal interrupted. Reads name their offset,
 * while writes go on from the output's current position.
 */
#include "PosixFiles.h"

#include "platform/files/FileSystemError.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

// The close is not repeated on EINTR: Linux has freed the number by then, and another thread may
// already have been given it. The result is ignored, so a caller that must know its data reached
// the disk calls synchronize() first.
void FileDescriptor::reset()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
}

QByteArray PosixFiles::encodedPath(const QString &path)
{
    return QFile::encodeName(path);
}

// The shared way to open: `call` only names the call in the error, and `mode` matters only with
// O_CREAT.
static FileDescriptor openChecked(const char *call, const QString &path, int directory, int flags, mode_t mode = 0)
{
    int descriptor;
    do {
        descriptor = ::openat(directory, PosixFiles::encodedPath(path).constData(), flags, mode);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        throw FileSystemError(QString::fromLatin1(call), errno, path);
    return FileDescriptor(descriptor);
}

FileDescriptor PosixFiles::openDirectory(const QString &path, int directory)
{
    return openChecked("openat", path, directory, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

FileDescriptor PosixFiles::openForReading(const QString &path, int directory)
{
    // Non-blocking, so a FIFO or device put in place of a file cannot stall the open; callers refuse
    // anything but a regular file, where the flag changes nothing.
    return openChecked("openat", path, directory, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
}

FileDescriptor PosixFiles::createExclusive(const QString &name, int directory, quint32 mode)
{
    FileDescriptor descriptor = openChecked("openat", name, directory,
                                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
    // The umask may have narrowed the mode; set it exactly.
    changeMode(descriptor.get(), mode);
    return descriptor;
}

static FileStatus statusFrom(const struct stat &info)
{
    FileKind kind = FileKind::other;
    if (S_ISREG(info.st_mode))
        kind = FileKind::regular;
    else if (S_ISDIR(info.st_mode))
        kind = FileKind::directory;
    else if (S_ISLNK(info.st_mode))
        kind = FileKind::symbolicLink;
    // The mask drops the file type, which `kind` carries, and keeps the set-ID and sticky bits:
    // 0100644 becomes 0644.
    return FileStatus{.identity = {quint64(info.st_dev), quint64(info.st_ino)},
                      .kind = kind,
                      .size = qint64(info.st_size),
                      .mode = quint32(info.st_mode & 07777),
                      .owner = quint32(info.st_uid)};
}

std::optional<FileStatus> PosixFiles::status(const QString &path, int directory)
{
    struct stat info {};
    if (::fstatat(directory, encodedPath(path).constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        // ENOTDIR means that something above the name is not a folder, so the name cannot exist
        // either. Other causes, such as a folder that may not be searched, throw, so "nothing" is
        // never a mere failure to look.
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        throw FileSystemError(QStringLiteral("fstatat"), errno, path);
    }
    return statusFrom(info);
}

FileStatus PosixFiles::status(int descriptor)
{
    struct stat info {};
    if (::fstat(descriptor, &info) != 0)
        throw FileSystemError(QStringLiteral("fstat"), errno);
    return statusFrom(info);
}

void PosixFiles::makeDirectory(const QString &name, int directory, quint32 mode)
{
    if (::mkdirat(directory, encodedPath(name).constData(), mode_t(mode)) != 0)
        throw FileSystemError(QStringLiteral("mkdirat"), errno, name);
}

void PosixFiles::changeMode(int descriptor, quint32 mode)
{
    if (::fchmod(descriptor, mode_t(mode)) != 0)
        throw FileSystemError(QStringLiteral("fchmod"), errno);
}

void PosixFiles::writeAll(int descriptor, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        // One write may take less than it was offered: if 4 of 10 bytes go out, the next call
        // starts at byte 4 with 6 left. After a throw, part of the bytes may already be in the
        // file.
        const ssize_t count = ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throw FileSystemError(QStringLiteral("write"), errno);
        }
        written += count;
    }
}

void PosixFiles::copyAll(int input, int output)
{
    constexpr qint64 chunk = 1 << 20;
    off64_t offset = 0;
    for (;;) {
        // The kernel advances `offset` and leaves the input's own position alone; the null makes
        // it write at the output's position and move that on. A count may be below the chunk, so
        // only 0 ends the loop.
        const ssize_t count = ::copy_file_range(input, &offset, output, nullptr, size_t(chunk), 0);
        if (count == 0)
            return;
        if (count > 0)
            continue;
        if (errno == EINTR)
            continue;
        // Another file system, or one that cannot copy by itself: nothing was copied yet, so the
        // buffered copy starts from the beginning.
        if (offset == 0 && (errno == EXDEV || isUnsupported(errno)))
            break;
        throw FileSystemError(QStringLiteral("copy_file_range"), errno);
    }
    QByteArray buffer(chunk, Qt::Uninitialized);
    for (;;) {
        // `offset` is still 0 here, since the loop above is left only before anything was copied.
        const qint64 count = readAt(input, buffer.data(), chunk, offset);
        if (count == 0)
            return;
        // fromRawData wraps the buffer without copying it; that holds because writeAll is done
        // with the bytes before the next read overwrites them.
        writeAll(output, QByteArray::fromRawData(buffer.constData(), count));
        offset += count;
    }
}

// May return fewer bytes than asked for; 0 means the end of the file. The descriptor's position
// neither matters nor moves, so callers keep their own offset.
qint64 PosixFiles::readAt(int descriptor, char *buffer, qint64 size, qint64 offset)
{
    ssize_t count;
    do {
        count = ::pread(descriptor, buffer, size_t(size), off_t(offset));
    } while (count < 0 && errno == EINTR);
    if (count < 0)
        throw FileSystemError(QStringLiteral("pread"), errno);
    return count;
}

void PosixFiles::synchronize(int descriptor)
{
    if (::fsync(descriptor) != 0)
        throw FileSystemError(QStringLiteral("fsync"), errno);
}

void PosixFiles::startWriteback(int descriptor, qint64 offset, qint64 size)
{
    if (::sync_file_range(descriptor, off_t(offset), off_t(size), SYNC_FILE_RANGE_WRITE) != 0)
        throw FileSystemError(QStringLiteral("sync_file_range"), errno);
}

void PosixFiles::rename(const QString &from, const QString &to, int fromDirectory, int toDirectory)
{
    if (::renameat(fromDirectory, encodedPath(from).constData(), toDirectory, encodedPath(to).constData()) != 0)
        throw FileSystemError(QStringLiteral("renameat"), errno, to);
}

void PosixFiles::renameNoReplace(const QString &from, const QString &to, int fromDirectory, int toDirectory)
{
    const QByteArray source = encodedPath(from);
    const QByteArray target = encodedPath(to);
    if (::renameat2(fromDirectory, source.constData(), toDirectory, target.constData(), RENAME_NOREPLACE) == 0)
        return;
    // Only these two lead to the fallback; EEXIST, above all, is thrown to the caller.
    if (errno != EINVAL && errno != ENOSYS)
        throw FileSystemError(QStringLiteral("renameat2"), errno, to);
    // The file system does not know the flag: link refuses an existing target just the same.
    if (::linkat(fromDirectory, source.constData(), toDirectory, target.constData(), 0) != 0)
        throw FileSystemError(QStringLiteral("linkat"), errno, to);
    // Between the two calls the file has both names. If this one fails, the target already exists
    // and the source remains. Folders cannot take this way, since they cannot be hard-linked.
    if (::unlinkat(fromDirectory, source.constData(), 0) != 0)
        throw FileSystemError(QStringLiteral("unlinkat"), errno, from);
}

void PosixFiles::renameExclusive(const QString &from, const QString &to, int fromDirectory, int toDirectory)
{
    if (::renameat2(fromDirectory, encodedPath(from).constData(), toDirectory, encodedPath(to).constData(),
                    RENAME_NOREPLACE)
        != 0)
        throw FileSystemError(QStringLiteral("renameat2"), errno, to);
}

// EINVAL also stands for plainly wrong arguments, so the answer means something only for a call
// whose other arguments are known to be right.
bool PosixFiles::isUnsupported(int errorNumber)
{
    return errorNumber == EINVAL || errorNumber == ENOSYS || errorNumber == EOPNOTSUPP;
}

void PosixFiles::unlink(const QString &name, int directory)
{
    if (::unlinkat(directory, encodedPath(name).constData(), 0) != 0)
        throw FileSystemError(QStringLiteral("unlinkat"), errno, name);
}

void PosixFiles::removeDirectory(const QString &name, int directory)
{
    if (::unlinkat(directory, encodedPath(name).constData(), AT_REMOVEDIR) != 0)
        throw FileSystemError(QStringLiteral("unlinkat"), errno, name);
}

quint32 PosixFiles::currentUserID()
{
    return quint32(::geteuid());
}
