#pragma once

#include "platform/files/FileDescriptor.h"
#include "platform/files/FileIdentity.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The file rules every local store follows: private folders and files, atomic replacement that survives
// a crash, and no symbolic link ever followed on a trusted path.
class SafeFiles
{
public:
    // Creates the folder and any missing parents with mode 0700; an existing final folder keeps its
    // mode. Throws FileSystemError (ELOOP) when the final component is a symbolic link.
    static void createPrivateDirectory(const QString &path);

    // Writes bytes to `temporaryName` beside the target (0600, exclusive, no links), fsyncs it, renames
    // it over the target and fsyncs the folder. A crash leaves the old file or the new one, whole; on a
    // failure the temporary is removed and the old file stays.
    static void writeAtomically(const QString &path, const QByteArray &bytes, const QString &temporaryName);

    // Reads a whole regular file without following a symbolic link; nothing when it does not exist.
    // A file over `maximumSize` bytes is refused (EFBIG) before anything is read.
    static std::optional<QByteArray> readFile(const QString &path, std::optional<qint64> maximumSize = std::nullopt);
    // The same file opened for reading, under the same rules, for a caller that reads it in pieces; with
    // its status as it was opened.
    struct OpenedFile {
        FileDescriptor descriptor;
        FileStatus status;
    };
    static std::optional<OpenedFile> openForReading(const QString &path, std::optional<qint64> maximumSize = std::nullopt);

    // Device and inode of the path itself (links not followed); nothing when it does not exist.
    static std::optional<FileIdentity> identity(const QString &path);
};
