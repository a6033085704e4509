#pragma once

#include <QString>

// A QLockFile's file that no process holds: left by a process that ended while it held the lock, empty
// when it ended between making the file and writing its number into it. Qt takes such a file for stale
// only by the age it gives the file, and waits until then.
class UnheldLockFile
{
public:
    // Removes the lock file at `path` unless a process holds it; true when it did. Qt holds the kernel's
    // lock on the file from just after making it until it lets go, so a holder still writing into it keeps
    // it too. Qt holds nothing in the moment between making the file and locking it: call this only where
    // no other process may be taking the lock.
    static bool remove(const QString &path);
};
