#pragma once

#include <QString>
#include <QStringList>

// The file steps the local JSON stores share: a private folder, private files, the temporary names of
// their saves and the clearing of those a crash left. Nothing here follows a symbolic link.
// Throws FileSystemError.
class LocalStoreFiles
{
public:
    // Creates the folder with any missing parents (0700) and sets 0700 on it, also when it existed.
    static void preparePrivateDirectory(const QString &folder);
    // Sets 0600 on the regular file itself; a symbolic link (ELOOP) or anything else (EINVAL) is refused.
    static void setPrivateFileMode(const QString &path);
    // "." + prefix + "-" + a new upper-case UUID + suffix: the temporary name of one save.
    static QString temporaryName(const QString &prefix, const QString &suffix = QStringLiteral(".tmp"));
    static QString folderOf(const QString &path);
    // Removes the temporary files `temporaryName(prefix, suffix)`, for any of the prefixes, left in the
    // folder by saves a crash cut short: regular files with exactly that name form only. Returns how many
    // went.
    static int removeTemporaries(const QString &folder, const QStringList &prefixes,
                                 const QString &suffix = QStringLiteral(".tmp"));
    // Removes the temporary file of a save whose temporary name is fixed, when the folder holds a regular
    // file of that name.
    static void removeTemporary(const QString &folder, const QString &name);
};
