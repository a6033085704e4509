#pragma once

#include <QString>

#include <optional>

// Device and inode of a file: what "the same file" means when a path could have been swapped.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;

    bool operator==(const FileIdentity &) const = default;
};

enum class FileKind { regular, directory, symbolicLink, other };

struct FileStatus {
    FileIdentity identity {};
    FileKind kind = FileKind::other;
    qint64 size = 0;
    quint32 mode = 0; // permission bits only
    quint32 owner = 0; // the owning user's id

    bool operator==(const FileStatus &) const = default;
};
