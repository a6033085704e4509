#pragma once

#include <QString>

// The hidden names under which a download and a merge write a file in a task's staging folder before
// moving it to its own name. A kill between the two leaves the temporary behind; the start removes
// what these names, and only these, identify.
class StagingTemporaryName
{
public:
    // ".incoming-<UUID>.pdf": a downloaded PDF before it is filed.
    static QString forDownload();
    // ".pdf-merge-<UUID>.pdf": a merged PDF before it is filed.
    static QString forMerge();
    // Removes the regular files of exactly these two name forms from the folder. Throws FileSystemError.
    static void removeFrom(const QString &folder);
};
