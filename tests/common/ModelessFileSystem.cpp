// A FUSE file system for tests that behaves like a FAT drive or a share mounted without permission bits:
// it mirrors a backing folder with its inode numbers, shows every file and folder with mode 0755, and
// answers every chmod with the error chosen on the command line (ENOSYS as fusefat does, EPERM, or EIO
// for a change that fails outright).
// With "plain-rename" it also refuses renames that must not replace, as file systems of that age do.
//
// usage: tessarune_test_modeless_fs <backing folder> <mount point> <ENOSYS|EPERM|EIO> <flag-rename|plain-rename>
//        [fuse options]

#define FUSE_USE_VERSION 31

#include <fuse3/fuse.h>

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
int chmodAnswer = ENOSYS;
bool renamesWithFlags = true;

std::string real(const char *path)
{
    return backing + path;
}

int failure()
{
    return -errno;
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
    status->st_mode = (status->st_mode & S_IFMT) | 0755;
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
    if (flags != 0 && !renamesWithFlags)
        return -EINVAL;
    return ::renameat2(AT_FDCWD, real(from).c_str(), AT_FDCWD, real(to).c_str(), flags) == 0 ? 0 : failure();
}

int changeMode(const char *, mode_t, struct fuse_file_info *)
{
    return -chmodAnswer;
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
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s <backing folder> <mount point> <ENOSYS|EPERM|EIO> <flag-rename|plain-rename> "
                             "[fuse options]\n",
                     argv[0]);
        return 2;
    }
    char *resolved = ::realpath(argv[1], nullptr);
    if (!resolved) {
        std::perror(argv[1]);
        return 2;
    }
    backing = resolved;
    std::free(resolved);
    if (std::strcmp(argv[3], "ENOSYS") == 0)
        chmodAnswer = ENOSYS;
    else if (std::strcmp(argv[3], "EPERM") == 0)
        chmodAnswer = EPERM;
    else if (std::strcmp(argv[3], "EIO") == 0)
        chmodAnswer = EIO;
    else
        return 2;
    if (std::strcmp(argv[4], "plain-rename") == 0)
        renamesWithFlags = false;
    else if (std::strcmp(argv[4], "flag-rename") != 0)
        return 2;

    struct fuse_operations operations {};
    operations.init = initialise;
    operations.getattr = getAttributes;
    operations.readdir = readDirectory;
    operations.mkdir = makeDirectory;
    operations.rmdir = removeDirectory;
    operations.unlink = removeFile;
    operations.rename = renameEntry;
    operations.chmod = changeMode;
    operations.truncate = truncateFile;
    operations.utimens = setTimes;
    operations.create = createFile;
    operations.open = openFile;
    operations.read = readFile;
    operations.write = writeFile;
    operations.fsync = synchroniseFile;
    operations.release = releaseFile;
    operations.statfs = fileSystemStatus;

    // The mount point becomes FUSE's first argument; the options of our own are not FUSE's.
    argv[4] = argv[2];
    argv[3] = argv[0];
    return fuse_main(argc - 3, argv + 3, &operations, nullptr);
}
