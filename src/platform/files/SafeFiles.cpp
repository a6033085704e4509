#include "SafeFiles.h"

#include "platform/files/AtomicReplacement.h"

#include "platform/files/FileSystemError.h"
#include "platform/files/PosixFiles.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

void SafeFiles::createPrivateDirectory(const QString &path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const std::optional<FileStatus> existing = PosixFiles::status(absolute);
    if (existing) {
        if (existing->kind == FileKind::symbolicLink)
            throw FileSystemError(QStringLiteral("mkdir"), ELOOP, absolute);
        if (existing->kind != FileKind::directory)
            throw FileSystemError(QStringLiteral("mkdir"), ENOTDIR, absolute);
        return;
    }
    const QString parent = QFileInfo(absolute).path();
    if (parent != absolute)
        createPrivateDirectory(parent);
    try {
        PosixFiles::makeDirectory(absolute, PosixFiles::currentDirectory, 0700);
    } catch (const FileSystemError &error) {
        if (error.errorNumber() != EEXIST)
            throw;
        createPrivateDirectory(absolute);
    }
}

void SafeFiles::writeAtomically(const QString &path, const QByteArray &bytes, const QString &temporaryName)
{
    AtomicReplacement file(path, temporaryName);
    file.append(bytes);
    file.commit();
}

std::optional<QByteArray> SafeFiles::readFile(const QString &path, std::optional<qint64> maximumSize)
{
    FileDescriptor file;
    try {
        file = PosixFiles::openForReading(path);
    } catch (const FileSystemError &error) {
        if (error.errorNumber() == ENOENT)
            return std::nullopt;
        throw;
    }
    const FileStatus status = PosixFiles::status(file.get());
    if (status.kind != FileKind::regular)
        throw FileSystemError(QStringLiteral("open"), EINVAL, path);
    if (maximumSize && status.size > *maximumSize)
        throw FileSystemError(QStringLiteral("read"), EFBIG, path);
    QByteArray bytes;
    bytes.reserve(status.size + 64);
    constexpr qint64 chunk = 1 << 20;
    QByteArray buffer(chunk, Qt::Uninitialized);
    qint64 offset = 0;
    for (;;) {
        const qint64 count = PosixFiles::readAt(file.get(), buffer.data(), chunk, offset);
        if (count == 0)
            break;
        // A file that grew while it was read is held to the same limit.
        if (maximumSize && offset + count > *maximumSize)
            throw FileSystemError(QStringLiteral("read"), EFBIG, path);
        bytes.append(buffer.constData(), count);
        offset += count;
    }
    return bytes;
}

std::optional<FileIdentity> SafeFiles::identity(const QString &path)
{
    const std::optional<FileStatus> status = PosixFiles::status(path);
    if (!status)
        return std::nullopt;
    return status->identity;
}
