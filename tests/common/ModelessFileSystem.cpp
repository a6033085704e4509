// A FUSE file system for tests that behaves like a FAT drive or a share mounted without permission bits:
// it mirrors a backing folder with its inode numbers, shows every file and folder with mode 0755, and
// answers every chmod with the error chosen on the command line (ENOSYS as fusefat does, EPERM, or EIO
// or EACCES for a change that fails outright).
// With "plain-rename" it also refuses renames that must not replace, as file systems of that age do.
//
// usage: tessarune_test_modeless_fs <backing folder> <mount point> <ENOSYS|EPERM|EIO|EACCES> <flag-rename|plain-rename>
//        [fuse options]

#include "PassthroughFileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace {

int chmodAnswer = ENOSYS;
bool renamesWithFlags = true;

int getAttributes(const char *path, struct stat *status, struct fuse_file_info *file)
{
    const int result = passthrough::backingAttributes(path, status, file);
    if (result == 0)
        status->st_mode = (status->st_mode & S_IFMT) | 0755;
    return result;
}

int renameEntry(const char *from, const char *to, unsigned int flags)
{
    if (flags != 0 && !renamesWithFlags)
        return -EINVAL;
    const int result =
        ::renameat2(AT_FDCWD, passthrough::real(from).c_str(), AT_FDCWD, passthrough::real(to).c_str(), flags);
    return result == 0 ? 0 : passthrough::failure();
}

int changeMode(const char *, mode_t, struct fuse_file_info *)
{
    return -chmodAnswer;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: %s <backing folder> <mount point> <ENOSYS|EPERM|EIO|EACCES> <flag-rename|plain-rename> "
                     "[fuse options]\n",
                     argv[0]);
        return 2;
    }
    if (!passthrough::useBackingFolder(argv[1]))
        return 2;
    if (std::strcmp(argv[3], "ENOSYS") == 0)
        chmodAnswer = ENOSYS;
    else if (std::strcmp(argv[3], "EPERM") == 0)
        chmodAnswer = EPERM;
    else if (std::strcmp(argv[3], "EIO") == 0)
        chmodAnswer = EIO;
    else if (std::strcmp(argv[3], "EACCES") == 0)
        chmodAnswer = EACCES;
    else
        return 2;
    if (std::strcmp(argv[4], "plain-rename") == 0)
        renamesWithFlags = false;
    else if (std::strcmp(argv[4], "flag-rename") != 0)
        return 2;

    struct fuse_operations operations = passthrough::operations();
    operations.getattr = getAttributes;
    operations.rename = renameEntry;
    operations.chmod = changeMode;

    // The mount point becomes FUSE's first argument; the options of our own are not FUSE's.
    argv[4] = argv[2];
    argv[3] = argv[0];
    return fuse_main(argc - 3, argv + 3, &operations, nullptr);
}
