#pragma once

#include "platform/files/FileDescriptor.h"
#include "platform/files/FileIdentity.h"

#include <QList>
#include <QString>
#include <QStringList>

// One name inside a folder, with its status read without following a symbolic link.
struct DirectoryEntry {
    QString name {};
    FileStatus status {};

    bool operator==(const DirectoryEntry &) const = default;
};

// Walks and removes folders through directory descriptors, so a symbolic link is never followed: a link
// found on the way is reported or removed as a link, and a folder swapped for a link mid-walk makes the
// open fail (ELOOP or ENOTDIR) instead of leading elsewhere. Throws FileSystemError.
class DirectoryTree
{
public:
    // The entries of an open folder without "." and "..", in the file system's order. A name whose bytes
    // are not UTF-8 cannot be reached through a decoded name: it is left out, and listed (with
    // replacement characters) in `undecodableNames` when given.
    static QList<DirectoryEntry> entries(int directory, QStringList *undecodableNames = nullptr);

    // Opens the folder `name` inside `directory`; a symbolic link there always fails with ELOOP (with
    // O_DIRECTORY the kernel may say ENOTDIR instead, which would read as "not a folder").
    static FileDescriptor openFolder(const QString &name, int directory);

    // Opens the folder at `relativePath` below `directory`, one component at a time, none of them a link.
    static FileDescriptor openBelow(int directory, const QString &relativePath);

    // Removes `name` inside the open folder `parent` with everything below it. Nothing there is no error.
    static void removeRecursively(const QString &name, int parent);

    // chmod of the item itself: a symbolic link is refused (EOPNOTSUPP), never followed.
    static void changeMode(const QString &name, quint32 mode, int directory);
};
