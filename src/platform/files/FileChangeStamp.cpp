/*
 * Turns what fstatat or fstat reports into a FileChangeStamp, so that two looks at a file can be
 * compared with ==. Both overloads answer nothing on any failure, whatever errno says, so an empty
 * result does not prove that the file is missing.
 */
#include "FileChangeStamp.h"

#include "platform/files/PosixFiles.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace {
FileChangeStamp stampOf(const struct stat &info)
{
    // Widened to 64 bits before multiplying; 2 s and 5 ns become 2'000'000'005.
    const auto nanoseconds = [](const timespec &time) { return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec; };
    return FileChangeStamp{.device = quint64(info.st_dev),
                           .inode = quint64(info.st_ino),
                           .size = qint64(info.st_size),
                           .modificationNanoseconds = nanoseconds(info.st_mtim),
                           .changeNanoseconds = nanoseconds(info.st_ctim)};
}
}

std::optional<FileChangeStamp> FileChangeStamp::of(const QString &name, int directory)
{
    struct stat info {};
    if (::fstatat(directory, PosixFiles::encodedPath(name).constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return stampOf(info);
}

std::optional<FileChangeStamp> FileChangeStamp::of(int descriptor)
{
    struct stat info {};
    if (::fstat(descriptor, &info) != 0)
        return std::nullopt;
    return stampOf(info);
}
