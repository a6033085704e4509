// A FUSE file system for tests that behaves like the network shares and removable drives case folders
// live on: it mirrors a backing folder, refuses renames that must not replace (RENAME_NOREPLACE) and hard
// links, keeps no permission bits (every file reads 0777, chmod does nothing), and shows a regular file
// under a new inode number at every look. Folders keep their own numbers.
//
// usage: tessarune_test_unstable_fs <backing folder> <mount point> [fuse options]

#define FUSE_USE_VERSION 31

#include <fuse3/fuse.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

std::string backing;
std::atomic<unsigned long long> nextInode{1ULL << 40};

std::string real(const char *path)
{
    return backing + path;
}

int failure()
{
    return -errno;
}

void present(struct stat *status)
{
    if (S_ISREG(status->st_mode)) {
        status->st_ino = nextInode++;
        status->st_mode = S_IFREG | 0777;
    }
}

void *initialise(struct fuse_conn_info *, struct fuse_config *config)
{
    config->use_ino = 1;
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    config->hard_remove = 1;
    return nullptr;
}

int getAttributes(const char *path, struct stat *status, struct fuse_file_info *file)
{
    const int result = file ? ::fstat(int(file->fh), status) : ::lstat(real(path).c_str(), status);
    if (result != 0)
        return failure();
    present(status);
    return 0;
}

int readDirectory(const char *path, void *buffer, fuse_fill_dir_t fill, off_t, struct fuse_file_info *,
                  enum fuse_readdir_flags)
{
    DIR *directory = ::opendir(real(path).c_str());
    if (!directory)
        return failure();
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

int renameEntry(const char *from, const char *to, unsigned int flags)
{
    if (flags != 0)
        return -EINVAL;
    return ::rename(real(from).c_str(), real(to).c_str()) == 0 ? 0 : failure();
}

int linkEntry(const char *, const char *)
{
    return -EPERM;
}

int symbolicLink(const char *, const char *)
{
    return -EPERM;
}

int changeMode(const char *, mode_t, struct fuse_file_info *)
{
    return 0;
}

int changeOwner(const char *, uid_t, gid_t, struct fuse_file_info *)
{
    return 0;
}

int truncateFile(const char *path, off_t size, struct fuse_file_info *file)
{
    const int result = file ? ::ftruncate(int(file->fh), size) : ::truncate(real(path).c_str(), size);
    return result == 0 ? 0 : failure();
}

int setTimes(const char *path, const struct timespec times[2], struct fuse_file_info *file)
{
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
    const int descriptor = ::open(real(path).c_str(), file->flags & ~O_NOFOLLOW);
    if (descriptor < 0)
        return failure();
    file->fh = uint64_t(descriptor);
    return 0;
}

int readFile(const char *, char *buffer, size_t size, off_t offset, struct fuse_file_info *file)
{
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

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <backing folder> <mount point> [fuse options]\n", argv[0]);
        return 2;
    }
    char *resolved = ::realpath(argv[1], nullptr);
    if (!resolved) {
        std::perror(argv[1]);
        return 2;
    }
    backing = resolved;
    std::free(resolved);

    struct fuse_operations operations {};
    operations.init = initialise;
    operations.getattr = getAttributes;
    operations.readdir = readDirectory;
    operations.mkdir = makeDirectory;
    operations.rmdir = removeDirectory;
    operations.unlink = removeFile;
    operations.rename = renameEntry;
    operations.link = linkEntry;
    operations.symlink = symbolicLink;
    operations.chmod = changeMode;
    operations.chown = changeOwner;
    operations.truncate = truncateFile;
    operations.utimens = setTimes;
    operations.create = createFile;
    operations.open = openFile;
    operations.read = readFile;
    operations.write = writeFile;
    operations.fsync = synchroniseFile;
    operations.release = releaseFile;
    operations.statfs = fileSystemStatus;

    // The backing folder is not an argument of FUSE's own.
    argv[1] = argv[0];
    return fuse_main(argc - 1, argv + 1, &operations, nullptr);
}
