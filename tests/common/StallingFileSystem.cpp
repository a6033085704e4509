// A FUSE file system for tests that behaves like a network mount whose server stops answering: it mirrors a
// backing folder, and while its control file exists every call waits, as sshfs's do for a server gone
// quiet. The control file lies outside the mount and holds how many seconds a held call may wait at most,
// counted from the file's change time: a test whose own thread a held call blocks still ends, and fails.
// Followed by "flushes", it holds only the flushes (fsync of a file or a folder), as a disk slow to flush
// does. While calls are held, a file beside the control file, its name plus ".held", says so: made as a call
// begins to wait, removed as the held calls go on.
//
// usage: tessarune_test_stalling_fs <backing folder> <mount point> <control file> [fuse options]

#include "PassthroughFileSystem.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>

namespace {

std::string controlFile;
fuse_operations passed {};

// Whether the control file holds calls of this kind now: it exists, its limit has not passed, and it holds
// every call or only flushes and this is one.
bool isHolding(bool isFlush)
{
    struct stat status {};
    if (::stat(controlFile.c_str(), &status) != 0)
        return false;
    const int descriptor = ::open(controlFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    char text[64] = {};
    const ssize_t count = ::read(descriptor, text, sizeof text - 1);
    ::close(descriptor);
    char *rest = text;
    const long limitSeconds = count > 0 ? std::strtol(text, &rest, 10) : 0;
    if (std::string_view(rest).find("flushes") != std::string_view::npos && !isFlush)
        return false;
    return std::time(nullptr) < status.st_ctim.tv_sec + limitSeconds;
}

std::string heldMark()
{
    return controlFile + ".held";
}

void waitWhileHeld(bool isFlush)
{
    if (!isHolding(isFlush))
        return;
    const int descriptor = ::open(heldMark().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor >= 0)
        ::close(descriptor);
    while (isHolding(isFlush))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Every held call goes on at once, when the control file goes or its limit passes.
    ::unlink(heldMark().c_str());
}

template<auto Operation>
constexpr bool isFlushOperation = false;
template<>
constexpr bool isFlushOperation<&fuse_operations::fsync> = true;
template<>
constexpr bool isFlushOperation<&fuse_operations::fsyncdir> = true;

// Each operation waits first, then does what the passthrough does.
template<auto Operation>
struct Held;

template<typename Result, typename... Arguments, Result (*fuse_operations::*Operation)(Arguments...)>
struct Held<Operation> {
    static Result call(Arguments... arguments)
    {
        waitWhileHeld(isFlushOperation<Operation>);
        return (passed.*Operation)(arguments...);
    }
};

int getAttributes(const char *path, struct stat *status, struct fuse_file_info *file)
{
    return passthrough::backingAttributes(path, status, file);
}

int checkAccess(const char *path, int mask)
{
    return ::access(passthrough::real(path).c_str(), mask) == 0 ? 0 : passthrough::failure();
}

int renameEntry(const char *from, const char *to, unsigned int flags)
{
    const int result =
        ::renameat2(AT_FDCWD, passthrough::real(from).c_str(), AT_FDCWD, passthrough::real(to).c_str(), flags);
    return result == 0 ? 0 : passthrough::failure();
}

int changeMode(const char *path, mode_t mode, struct fuse_file_info *file)
{
    const int result = file ? ::fchmod(int(file->fh), mode) : ::chmod(passthrough::real(path).c_str(), mode);
    return result == 0 ? 0 : passthrough::failure();
}

int changeOwner(const char *path, uid_t owner, gid_t group, struct fuse_file_info *file)
{
    const int result =
        file ? ::fchown(int(file->fh), owner, group) : ::lchown(passthrough::real(path).c_str(), owner, group);
    return result == 0 ? 0 : passthrough::failure();
}

int readLink(const char *path, char *buffer, size_t size)
{
    const ssize_t count = ::readlink(passthrough::real(path).c_str(), buffer, size - 1);
    if (count < 0)
        return passthrough::failure();
    buffer[count] = '\0';
    return 0;
}

int symbolicLink(const char *target, const char *link)
{
    return ::symlink(target, passthrough::real(link).c_str()) == 0 ? 0 : passthrough::failure();
}

int hardLink(const char *from, const char *to)
{
    return ::link(passthrough::real(from).c_str(), passthrough::real(to).c_str()) == 0 ? 0 : passthrough::failure();
}

int synchroniseFolder(const char *path, int, struct fuse_file_info *)
{
    const int descriptor = ::open(passthrough::real(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return passthrough::failure();
    const int result = ::fsync(descriptor);
    const int failure = result == 0 ? 0 : passthrough::failure();
    ::close(descriptor);
    return failure;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <backing folder> <mount point> <control file> [fuse options]\n", argv[0]);
        return 2;
    }
    if (!passthrough::useBackingFolder(argv[1]))
        return 2;
    controlFile = argv[3];

    passed = passthrough::operations();
    passed.getattr = getAttributes;
    passed.access = checkAccess;
    passed.rename = renameEntry;
    passed.chmod = changeMode;
    passed.chown = changeOwner;
    passed.readlink = readLink;
    passed.symlink = symbolicLink;
    passed.link = hardLink;
    passed.fsyncdir = synchroniseFolder;

    struct fuse_operations operations = passed;
    operations.getattr = Held<&fuse_operations::getattr>::call;
    operations.access = Held<&fuse_operations::access>::call;
    operations.readlink = Held<&fuse_operations::readlink>::call;
    operations.readdir = Held<&fuse_operations::readdir>::call;
    operations.mkdir = Held<&fuse_operations::mkdir>::call;
    operations.rmdir = Held<&fuse_operations::rmdir>::call;
    operations.unlink = Held<&fuse_operations::unlink>::call;
    operations.symlink = Held<&fuse_operations::symlink>::call;
    operations.link = Held<&fuse_operations::link>::call;
    operations.rename = Held<&fuse_operations::rename>::call;
    operations.chmod = Held<&fuse_operations::chmod>::call;
    operations.chown = Held<&fuse_operations::chown>::call;
    operations.truncate = Held<&fuse_operations::truncate>::call;
    operations.utimens = Held<&fuse_operations::utimens>::call;
    operations.create = Held<&fuse_operations::create>::call;
    operations.open = Held<&fuse_operations::open>::call;
    operations.read = Held<&fuse_operations::read>::call;
    operations.write = Held<&fuse_operations::write>::call;
    operations.fsync = Held<&fuse_operations::fsync>::call;
    operations.fsyncdir = Held<&fuse_operations::fsyncdir>::call;
    operations.statfs = Held<&fuse_operations::statfs>::call;

    // The mount point becomes FUSE's first argument; the control file is not FUSE's.
    argv[3] = argv[2];
    argv[2] = argv[0];
    return fuse_main(argc - 2, argv + 2, &operations, nullptr);
}
