#pragma once

#include <QString>

#include <optional>

// What tells a file's content apart from what it held before, without reading it: its identity (device,
// inode) and size with its modification and change times to the nanosecond. Any write, truncation,
// rename or replacement changes at least one of them, since the change time cannot be set back.
struct FileChangeStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modificationNanoseconds = 0;
    qint64 changeNanoseconds = 0;

    bool operator==(const FileChangeStamp &) const = default;

    // The stamp of `name` inside the open folder `directory`, a symbolic link not followed; nothing
    // when the name cannot be looked at.
    static std::optional<FileChangeStamp> of(const QString &name, int directory);
    // The stamp of the open file; nothing when it cannot be looked at.
    static std::optional<FileChangeStamp> of(int descriptor);
};
