#pragma once

#include "platform/files/FileDescriptor.h"

#include <QString>

// A file created new, written and then read back through the one descriptor, so the bytes checked are
// the bytes of the file created. Throws FileSystemError.
class ExclusiveFile
{
public:
    // openat(O_RDWR|O_CREAT|O_EXCL|O_NOFOLLOW|O_CLOEXEC); the mode is set exactly, whatever the umask,
    // where the file system keeps modes. When setting it fails otherwise, the file does not stay.
    static FileDescriptor createForReadWrite(const QString &name, int directory, quint32 mode = 0600);
};
