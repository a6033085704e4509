#pragma once

#include <QString>

// Path rules shared by the archive services: standardizing, resolving links and containment by path
// components.
class ArchivePaths
{
public:
    // Absolute, without "." and ".." segments, repeated or trailing slashes; links are not resolved.
    static QString standardized(const QString &path);
    // The standardized path with every symbolic link resolved; the standardized path itself when it
    // cannot be resolved (nothing there).
    static QString resolved(const QString &path);
    // The child's path components begin with all of the parent's; a folder contains itself.
    static bool isContained(const QString &child, const QString &parent);
    static QString parentOf(const QString &path);
    static QString lastComponent(const QString &path);
    // A name usable inside a folder: not empty, not "." or "..", no slash.
    static bool isPlainName(const QString &name);
};
