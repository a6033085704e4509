/*
 * Implements FUSE operations by repeating each call on the backing folder. useBackingFolder() must
 * succeed before the file system is mounted, because real() puts that folder in front of every
 * path. Opening or creating a file stores the backing descriptor in file->fh; reads, writes and
 * syncs use it until releaseFile() closes it. Handlers report errors as negative errno values
 * through failure(), and operations() hands out the table for a file system to complete.
 */
#include "PassthroughFileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace passthrough {

namespace {

// Set once at startup and only read by the handlers.
std::string backing;

void *initialise(struct fuse_conn_info *, struct fuse_config *config)
{
    // Lets the inode numbers from getattr through; otherwise libfuse makes up its own.
    config->use_ino = 1;
    // With zero timeouts the kernel asks again instead of using cached names and attributes, so
    // changes made directly in the backing folder show at once.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    // Deletes an open file right away; libfuse would otherwise rename it to a hidden name until it
    // is closed.
    config->hard_remove = 1;
    return nullptr;
}

int readDirectory(const char *path, void *buffer, fuse_fill_dir_t fill, off_t, struct fuse_file_info *,
                  enum fuse_readdir_flags)
{
    DIR *directory = ::opendir(real(path).c_str());
    if (!directory)
        return failure();
    // Passing offset 0 to each fill makes libfuse collect the whole listing in one call, which is
    // why the handler ignores its own offset.
    while (const dirent *entry = ::readdir(directory))
        fill(buffer, entry->d_name, nullptr, 0, fuse_fill_dir_flags(0));
    ::closedir(directory);
    return 0;
}

int makeDirectory(const char *path, mode_t mode)
{
    return ::mkdir(real(path).c_str(), mode) == 0 ? 0 : failure();
}

int removeDirectory(const char *path)
{
    return ::rmdir(real(path).c_str()) == 0 ? 0 : failure();
}

int removeFile(const char *path)
{
    return ::unlink(real(path).c_str()) == 0 ? 0 : failure();
}

int truncateFile(const char *path, off_t size, struct fuse_file_info *file)
{
    // FUSE passes no file when the call came by path, so both forms are needed.
    const int result = file ? ::ftruncate(int(file->fh), size) : ::truncate(real(path).c_str(), size);
    return result == 0 ? 0 : failure();
}

int setTimes(const char *path, const struct timespec times[2], struct fuse_file_info *file)
{
    // By path, a symbolic link gets the new times itself, not its target.
    const int result = file ? ::futimens(int(file->fh), times)
                            : ::utimensat(AT_FDCWD, real(path).c_str(), times, AT_SYMLINK_NOFOLLOW);
    return result == 0 ? 0 : failure();
}

int createFile(const char *path, mode_t mode, struct fuse_file_info *file)
{
    const int descriptor = ::open(real(path).c_str(), file->flags | O_CREAT, mode);
    if (descriptor < 0)
        return failure();
    file->fh = uint64_t(descriptor);
    return 0;
}

int openFile(const char *path, struct fuse_file_info *file)
{
    // O_NOFOLLOW is dropped, so a link in the backing folder is followed instead of failing with
    // ELOOP.
    const int descriptor = ::open(real(path).c_str(), file->flags & ~O_NOFOLLOW);
    if (descriptor < 0)
        return failure();
    file->fh = uint64_t(descriptor);
    return 0;
}

int readFile(const char *, char *buffer, size_t size, off_t offset, struct fuse_file_info *file)
{
    // pread takes its own offset and leaves the descriptor's position alone, so concurrent reads
    // of one open file do not disturb each other.
    const ssize_t count = ::pread(int(file->fh), buffer, size, offset);
    return count < 0 ? failure() : int(count);
}

int writeFile(const char *, const char *buffer, size_t size, off_t offset, struct fuse_file_info *file)
{
    const ssize_t count = ::pwrite(int(file->fh), buffer, size, offset);
    return count < 0 ? failure() : int(count);
}

int synchroniseFile(const char *, int, struct fuse_file_info *file)
{
    // The data-only flag is ignored: fdatasync on the mount also becomes a full fsync.
    return ::fsync(int(file->fh)) == 0 ? 0 : failure();
}

int releaseFile(const char *, struct fuse_file_info *file)
{
    ::close(int(file->fh));
    return 0;
}

int fileSystemStatus(const char *path, struct statvfs *status)
{
    return ::statvfs(real(path).c_str(), status) == 0 ? 0 : failure();
}

} // namespace

bool useBackingFolder(const char *argument)
{
    // An absolute path is needed because fuse_main changes to "/" when it goes into the
    // background. realpath allocates the result, hence the free below.
    char *resolved = ::realpath(argument, nullptr);
    if (!resolved) {
        std::perror(argument);
        return false;
    }
    backing = resolved;
    std::free(resolved);
    return true;
}

std::string real(const char *path)
{
    // FUSE paths start with a slash: "/tmp/b" and "/x/y" give "/tmp/b/x/y", and the root "/" gives
    // "/tmp/b/".
    return backing + path;
}

int failure()
{
    // Call it directly after the failed call, before another one can overwrite errno; ENOENT (2)
    // becomes -2.
    return -errno;
}

int backingAttributes(const char *path, struct stat *status, struct fuse_file_info *file)
{
    // lstat describes a symbolic link itself, not what it points to.
    const int result = file ? ::fstat(int(file->fh), status) : ::lstat(real(path).c_str(), status);
    return result == 0 ? 0 : failure();
}

fuse_operations operations()
{
    // The braces null every entry; libfuse answers most operations left null with ENOSYS.
    struct fuse_operations operations {};
    operations.init = initialise;
    operations.readdir = readDirectory;
    operations.mkdir = makeDirectory;
    operations.rmdir = removeDirectory;
    operations.unlink = removeFile;
    operations.truncate = truncateFile;
    operations.utimens = setTimes;
    operations.create = createFile;
    operations.open = openFile;
    operations.read = readFile;
    operations.write = writeFile;
    operations.fsync = synchroniseFile;
    operations.release = releaseFile;
    operations.statfs = fileSystemStatus;
    return operations;
}

} // namespace passthrough
