#pragma once

#include "matching/DocumentEvidenceResult.h"
#include "platform/files/FileChangeStamp.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

// What reading one PDF of the case root gave, with the stamp the file had before it was read.
struct CachedDocumentReading {
    FileChangeStamp stamp {};
    // The read without recognition.
    DocumentEvidenceResult textLayer {};
    // The read with recognition, once one was made.
    std::optional<DocumentEvidenceResult> recognition {};

    bool operator==(const CachedDocumentReading &) const = default;
};

// Keeps what the last indexing run read from each PDF of the case root, in one private file in the data
// folder, so the next run reads only the files that are new or changed. The file is only a copy of what
// the files said: anything doubtful about it (unreadable, damaged, another format, written for another
// root or another reader, not the user's own private file) makes it count as empty. Thread-safe.
class CaseDirectoryIndexCache
{
public:
    // `readerSignature` names the reader and its limits; readings made by another reader are not used.
    CaseDirectoryIndexCache(QString fileURL, QByteArray readerSignature);
    // The signature is asked for once, when the cache is first read or written: naming the reader may
    // load its text recognition.
    CaseDirectoryIndexCache(QString fileURL, std::function<QByteArray()> readerSignature);

    // A file changed this shortly before a run started is read but not kept: the clock that stamps
    // changes ticks coarsely, so a second change within the same tick could leave the stamp as it was.
    qint64 settlingMilliseconds = 3000;

    static QString fileName() { return QStringLiteral("case-directory-index-cache-v1.bin"); }
    // What the temporary file of a save is named after (LocalStoreFiles::temporaryName).
    static QString temporaryPrefix() { return QStringLiteral("case-directory-index-cache"); }
    // The data folder plus fileName().
    static QString defaultFileURL();
    QString fileURL() const { return m_fileURL; }

    // The readings kept for this root by path; empty when there is nothing trustworthy.
    QHash<QString, CachedDocumentReading> load(const QString &rootPath) const;
    // Replaces the file with these readings. Throws FileSystemError.
    void save(const QString &rootPath, const QHash<QString, CachedDocumentReading> &readings) const;

    // The file's bytes for these readings, and the readings back from such bytes (nothing when they are
    // damaged or were written for another root or reader).
    QByteArray encoded(const QString &rootPath, const QHash<QString, CachedDocumentReading> &readings) const;
    std::optional<QHash<QString, CachedDocumentReading>> decoded(const QByteArray &bytes, const QString &rootPath) const;

private:
    const QByteArray &readerSignature() const;

    QString m_fileURL;
    std::function<QByteArray()> m_signatureSource;
    mutable std::once_flag m_signatureRead;
    mutable QByteArray m_readerSignature;
};
