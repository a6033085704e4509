#include "platform/lifecycle/UnheldLockFile.h"

#include "platform/files/FileSystemError.h"
#include "platform/files/PosixFiles.h"

#include <sys/file.h>

bool UnheldLockFile::remove(const QString &path)
{
    try {
        const FileDescriptor file = PosixFiles::openForReading(path);
        const FileStatus opened = PosixFiles::status(file.get());
        if (opened.kind != FileKind::regular)
            return false;
        // The kernel's lock belongs to each opening of the file, not to the process: a holder in this very
        // process keeps it against this probe too.
        if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
            return false;
        // A holder that let go a moment ago removed the file it held, and the name may lead to a new one.
        const std::optional<FileStatus> named = PosixFiles::status(path);
        if (!named || named->identity != opened.identity)
            return false;
        PosixFiles::unlink(path);
        return true;
    } catch (const FileSystemError &) {
        // No such file, or not ours to remove: Qt's own wait still applies.
        return false;
    }
}
