#pragma once

#include "platform/files/FileDescriptor.h"

#include <QByteArray>
#include <QString>

// A new version of a file, written piece by piece beside it under a temporary name (0600, exclusive,
// no links) and put in place whole by commit(): fsync, rename over the target, fsync of the folder. A
// crash leaves the old file or the new one, whole. Dropped before commit, the temporary is removed.
// Throws FileSystemError.
class AtomicReplacement
{
public:
    // A temporary left by an earlier crash is replaced.
    AtomicReplacement(const QString &path, const QString &temporaryName);
    ~AtomicReplacement();
    AtomicReplacement(const AtomicReplacement &) = delete;
    AtomicReplacement &operator=(const AtomicReplacement &) = delete;

    // Large pieces are handed to the disk at once, so it writes while the next ones are made.
    void append(const QByteArray &bytes);
    void commit();

private:
    QString m_targetName;
    QString m_temporaryName;
    FileDescriptor m_folder;
    FileDescriptor m_file;
    qint64 m_written = 0;
    qint64 m_handedToDisk = 0;
    bool m_renamed = false;
};
