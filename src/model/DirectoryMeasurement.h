#pragma once

#include <QtGlobal>

// What a folder holds: its regular files and their total size.
struct DirectoryMeasurement {
    qint64 fileCount = 0;
    qint64 byteCount = 0;

    bool operator==(const DirectoryMeasurement &) const = default;
};
