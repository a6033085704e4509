/*
 * Builds the rules for stored files on top of PosixFiles. Reading opens the file first and then
 * checks kind and size on the descriptor, so the checks concern the very file that is read, even
 * if the path is replaced meanwhile. readFile and openForReading share those checks; writing is
 * left to AtomicReplacement.
 */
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
    // Climbs until a folder exists, then creates on the way back: with only /a present, /a/b/c
    // makes /a/b and then /a/b/c. The root is its own parent, which ends the climb.
    if (parent != absolute)
        createPrivateDirectory(parent);
    try {
        PosixFiles::makeDirectory(absolute, PosixFiles::currentDirectory, 0700);
    } catch (const FileSystemError &error) {
        if (error.errorNumber() != EEXIST)
            throw;
        // Another process made the name in the meantime; the second pass checks that it is a
        // folder and not a link or a file.
        createPrivateDirectory(absolute);
    }
}

void SafeFiles::writeAtomically(const QString &path, const QByteArray &bytes, const QString &temporaryName)
{
    AtomicReplacement file(path, temporaryName);
    file.append(bytes);
    file.commit();
}

std::optional<SafeFiles::OpenedFile> SafeFiles::openForReading(const QString &path, std::optional<qint64> maximumSize)
{
    FileDescriptor file;
    try {
        file = PosixFiles::openForReading(path);
    } catch (const FileSystemError &error) {
        // Only a missing name gives nothing. A symbolic link fails the open with ELOOP and is
        // thrown on.
        if (error.errorNumber() == ENOENT)
            return std::nullopt;
        throw;
    }
    const FileStatus status = PosixFiles::status(file.get());
    if (status.kind != FileKind::regular)
        throw FileSystemError(QStringLiteral("open"), EINVAL, path);
    if (maximumSize && status.size > *maximumSize)
        throw FileSystemError(QStringLiteral("read"), EFBIG, path);
    return OpenedFile{.descriptor = std::move(file), .status = status};
}

std::optional<QByteArray> SafeFiles::readFile(const QString &path, std::optional<qint64> maximumSize)
{
    const std::optional<OpenedFile> file = openForReading(path, maximumSize);
    if (!file)
        return std::nullopt;
    const FileStatus &status = file->status;
    // Read straight into place, with room for a parser's padding after the end.
    QByteArray bytes;
    // Reserved before the resize, so that one allocation covers both.
    bytes.reserve(status.size + 64);
    bytes.resize(status.size);
    qint64 offset = 0;
    for (;;) {
        qint64 count = 0;
        // A file of 100 bytes that shrank to 60 ends with `bytes` cut to 60. One that grew to 120
        // fills the 100, gains 20 in the other branch and ends on the next read of 0; with a limit
        // of 110 it throws instead.
        if (offset < bytes.size()) {
            count = PosixFiles::readAt(file->descriptor.get(), bytes.data() + offset, bytes.size() - offset, offset);
            if (count == 0)
                bytes.resize(offset); // the file shrank while it was read
        } else {
            // The file may have grown while it was read; whatever it gained is held to the same limit.
            QByteArray more(1 << 16, Qt::Uninitialized);
            count = PosixFiles::readAt(file->descriptor.get(), more.data(), more.size(), offset);
            if (maximumSize && offset + count > *maximumSize)
                throw FileSystemError(QStringLiteral("read"), EFBIG, path);
            bytes.append(more.constData(), count);
        }
        if (count == 0)
            break;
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
