#pragma once

#include "platform/files/FileDescriptor.h"

#include <QString>

#include <optional>

// A regular file opened to add bytes at its end, never through a symbolic link. Throws FileSystemError.
class AppendingFile
{
public:
    // open(O_RDWR|O_APPEND|O_NOFOLLOW|O_CLOEXEC); anything but a regular file is refused (EINVAL).
    static FileDescriptor open(const QString &path);
    // The last byte of the open file, or nothing when it is empty.
    static std::optional<char> lastByte(int descriptor);
};
