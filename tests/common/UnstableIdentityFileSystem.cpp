// A FUSE file system for tests that behaves like the network shares and removable drives case folders
// live on: it mirrors a backing folder, refuses renames that must not replace (RENAME_NOREPLACE) and hard
// links, keeps no permission bits (every file reads 0777, chmod does nothing), and shows a regular file
// under a new inode number at every look. Folders keep their own numbers.
//
// usage: tessarune_test_unstable_fs <backing folder> <mount point> [fuse options]

#include "PassthroughFileSystem.h"

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace {

std::atomic<unsigned long long> nextInode{1ULL << 40};

void present(struct stat *status)
{
    if (S_ISREG(status->st_mode)) {
        status->st_ino = nextInode++;
        status->st_mode = S_IFREG | 0777;
    }
}

int getAttributes(const char *path, struct stat *status, struct fuse_file_info *file)
{
    const int result = passthrough::backingAttributes(path, status, file);
    if (result == 0)
        present(status);
    return result;
}

int renameEntry(const char *from, const char *to, unsigned int flags)
{
    if (flags != 0)
        return -EINVAL;
    return ::rename(passthrough::real(from).c_str(), passthrough::real(to).c_str()) == 0 ? 0 : passthrough::failure();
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

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <backing folder> <mount point> [fuse options]\n", argv[0]);
        return 2;
    }
    if (!passthrough::useBackingFolder(argv[1]))
        return 2;

    struct fuse_operations operations = passthrough::operations();
    operations.getattr = getAttributes;
    operations.rename = renameEntry;
    operations.link = linkEntry;
    operations.symlink = symbolicLink;
    operations.chmod = changeMode;
    operations.chown = changeOwner;

    // The backing folder is not an argument of FUSE's own.
    argv[1] = argv[0];
    return fuse_main(argc - 1, argv + 1, &operations, nullptr);
}
