#pragma once

#include "platform/files/FileDescriptor.h"
#include "platform/files/FileIdentity.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The POSIX file calls, wrapped one to one. Each throws FileSystemError naming the call and errno.
// Paths are absolute or relative to a directory descriptor; symbolic links are never followed here.
class PosixFiles
{
public:
    static constexpr int currentDirectory = -100; // AT_FDCWD

    // open(O_RDONLY|O_DIRECTORY|O_NOFOLLOW|O_CLOEXEC): a folder that is not a symbolic link.
    static FileDescriptor openDirectory(const QString &path, int directory = currentDirectory);
    // open(O_RDONLY|O_NOFOLLOW|O_CLOEXEC|O_NONBLOCK): a file for reading; the caller checks its kind.
    static FileDescriptor openForReading(const QString &path, int directory = currentDirectory);
    // open(O_WRONLY|O_CREAT|O_EXCL|O_NOFOLLOW|O_CLOEXEC): a new file that did not exist.
    static FileDescriptor createExclusive(const QString &name, int directory, quint32 mode = 0600);

    // lstat/fstatat(AT_SYMLINK_NOFOLLOW); nothing when the name does not exist.
    static std::optional<FileStatus> status(const QString &path, int directory = currentDirectory);
    static FileStatus status(int descriptor);

    static void makeDirectory(const QString &name, int directory, quint32 mode = 0700);
    static void changeMode(int descriptor, quint32 mode);
    static void writeAll(int descriptor, const QByteArray &bytes);
    static qint64 readAt(int descriptor, char *buffer, qint64 size, qint64 offset);
    // Copies everything `input` holds from its start to `output` at its current position, inside the
    // kernel where the two file systems allow it, otherwise through a buffer.
    static void copyAll(int input, int output);
    static void synchronize(int descriptor);
    // sync_file_range(SYNC_FILE_RANGE_WRITE): the disk starts on these bytes now, so a later fsync has
    // less left to wait for. Durability still comes only from synchronize().
    static void startWriteback(int descriptor, qint64 offset, qint64 size);

    // renameat: replaces the target.
    static void rename(const QString &from, const QString &to, int fromDirectory = currentDirectory,
                       int toDirectory = currentDirectory);
    // renameat2(RENAME_NOREPLACE); where the file system refuses the flag, a hard link plus unlink,
    // which also never replaces. Throws with EEXIST when the target exists.
    static void renameNoReplace(const QString &from, const QString &to, int fromDirectory = currentDirectory,
                                int toDirectory = currentDirectory);
    // renameat2(RENAME_NOREPLACE) alone: a file system that refuses the flag fails the call (see
    // isUnsupported) rather than getting a hard link, which some of them refuse too or show under
    // another inode number.
    static void renameExclusive(const QString &from, const QString &to, int fromDirectory = currentDirectory,
                                int toDirectory = currentDirectory);
    // The errno of a call the file system does not offer (a flag or an operation), as opposed to a
    // call that failed.
    static bool isUnsupported(int errorNumber);
    static void unlink(const QString &name, int directory = currentDirectory);
    static void removeDirectory(const QString &name, int directory = currentDirectory);

    static QByteArray encodedPath(const QString &path);
    // geteuid: the user files created here belong to.
    static quint32 currentUserID();
};
