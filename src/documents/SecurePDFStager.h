#pragma once

#include "model/StagedPDFOutcome.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <QUuid>

#include <optional>

class FileDescriptor;

// Writes every obtained PDF into the application's own staging area: one private folder per task,
// private files under sanitised names, written through an exclusive temporary file and never through
// a symbolic link. A file already holding the name is kept: the same bytes are a duplicate, different
// bytes go under a conflict name. Synchronous; runs on the caller's thread.
class SecurePDFStager
{
public:
    static constexpr qint64 defaultMaximumByteCount = 104857600;

    explicit SecurePDFStager(std::optional<QString> rootPath = {}, qint64 maximumByteCount = defaultMaximumByteCount);

    // The data folder plus "DownloadStaging"; created only when something is staged.
    static QString defaultRootPath();
    QString rootPath() const { return m_rootPath; }
    // The task's folder: the root plus the lower-case task identifier.
    QString taskFolderPath(const QUuid &taskID) const;

    // Stages one PDF under the sanitised `filename` in the task's folder; `receivedAt` in `zone` stamps a
    // conflict name. Throws CourtDownloadError, and FileSystemError unchanged while preparing the folders.
    StagedPDFOutcome stage(const QByteArray &data, const QString &filename, const QUuid &taskID,
                           const QDateTime &receivedAt, const QTimeZone &zone) const;

    // Creates the folder (and missing parents) with mode 0700, or sets 0700 on an existing one.
    // A symbolic link in its place throws CourtDownloadError (unsafeStorageTarget).
    static void ensureSecureDirectory(const QString &path);
    // Throws CourtDownloadError (unsafeStorageTarget) when the item itself is a symbolic link, and
    // FileSystemError when nothing is there.
    static void rejectSymbolicLink(const QString &path);
    static void removeItemIgnoringErrors(const QString &path);

private:
    static FileDescriptor openSecureDirectory(const QString &path);
    static FileDescriptor openSecureSubdirectory(int parent, const QString &name);

    QString m_rootPath;
    qint64 m_maximumByteCount;
};
