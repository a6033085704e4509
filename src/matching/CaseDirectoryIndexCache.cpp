/*
 * Keeps the readings of one root's documents in a single file, so that a later run can take them
 * from there. Saving encodes the whole map, appends a SHA-256 digest and replaces the file;
 * loading checks the file's ownership and mode, then the digest, then the header, and only then
 * decodes the entries. Whatever fails on the way in gives an empty map, never a partial one. The
 * encoding and decoding halves must list the same fields in the same order, and both use the
 * reader signature, which is fetched once on first need.
 */
#include "CaseDirectoryIndexCache.h"

#include "model/LocalDataMaintenanceService.h"
#include "model/LocalStoreFiles.h"
#include "platform/files/AtomicReplacement.h"
#include "platform/files/FileSystemError.h"
#include "platform/files/PosixFiles.h"
#include "platform/files/Sha256.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>

namespace {
constexpr quint32 magic = 0x54524943; // "TRIC"
// Raise this whenever the field layout changes: an older file still has a valid digest, so only
// the version keeps it from being read with the wrong layout.
constexpr quint32 formatVersion = 1;
constexpr qsizetype digestSize = 32;
// Far more than any case root holds; a larger file is not one of ours.
constexpr qint64 maximumFileSize = 512LL * 1024 * 1024;

// The source name is written even when absent, as a flag and an empty string, so each entry has
// the same four fields for read to consume.
void write(QDataStream &stream, const DocumentEvidenceResult &result)
{
    stream << quint32(result.evidence.size());
    for (const CaseNumberEvidence &entry : result.evidence)
        stream << entry.caseNumber << rawValue(entry.source) << entry.sourceName.has_value()
               << entry.sourceName.value_or(QString());
    stream << result.usedOCR << result.needsRecognition;
}

bool read(QDataStream &stream, DocumentEvidenceResult &result)
{
    quint32 count = 0;
    stream >> count;
    // The status check ends the loop early when the data runs out, however large the stored count
    // is.
    for (quint32 index = 0; index < count && stream.status() == QDataStream::Ok; ++index) {
        CaseNumberEvidence entry;
        QString source;
        bool hasSourceName = false;
        QString sourceName;
        stream >> entry.caseNumber >> source >> hasSourceName >> sourceName;
        const auto sources = allCasesOf(CaseNumberEvidenceSource {});
        const auto known = std::find_if(sources.cbegin(), sources.cend(),
                                        [&source](CaseNumberEvidenceSource value) { return rawValue(value) == source; });
        // A source value that matches no current case fails the whole result, and through it the
        // whole load.
        if (known == sources.cend())
            return false;
        entry.source = *known;
        if (hasSourceName)
            entry.sourceName = sourceName;
        result.evidence.append(std::move(entry));
    }
    stream >> result.usedOCR >> result.needsRecognition;
    return stream.status() == QDataStream::Ok;
}

std::optional<QByteArray> readPrivateFile(const QString &path)
{
    FileDescriptor file;
    try {
        // The status is asked of the open descriptor, not the path, so the file that was checked
        // is the one that gets read.
        file = PosixFiles::openForReading(path);
        // Only the user's own file, writable by nobody else, is believed.
        const FileStatus status = PosixFiles::status(file.get());
        // The mask 022 covers the write bits of group and others: mode 0644 leaves 0 and passes,
        // 0664 leaves 020 and is refused. The size limit comes before the buffer is allocated.
        if (status.kind != FileKind::regular || status.owner != PosixFiles::currentUserID() || (status.mode & 022) != 0
            || status.size > maximumFileSize)
            return std::nullopt;
        QByteArray bytes(status.size, Qt::Uninitialized);
        qint64 filled = 0;
        while (filled < bytes.size()) {
            const qint64 count = PosixFiles::readAt(file.get(), bytes.data() + filled, bytes.size() - filled, filled);
            // The file ended before the size reported above, so it shrank meanwhile and the buffer
            // would stay partly uninitialized.
            if (count == 0)
                return std::nullopt;
            filled += count;
        }
        return bytes;
    } catch (const FileSystemError &) {
        return std::nullopt;
    }
}
}

CaseDirectoryIndexCache::CaseDirectoryIndexCache(QString fileURL, QByteArray readerSignature)
    : CaseDirectoryIndexCache(std::move(fileURL), [readerSignature] { return readerSignature; })
{
}

CaseDirectoryIndexCache::CaseDirectoryIndexCache(QString fileURL, std::function<QByteArray()> readerSignature)
    : m_fileURL(std::move(fileURL)), m_signatureSource(std::move(readerSignature))
{
}

const QByteArray &CaseDirectoryIndexCache::readerSignature() const
{
    // Concurrent first callers wait for one run of the source. If the source throws, the flag
    // stays unset and the next call tries again.
    std::call_once(m_signatureRead, [this] { m_readerSignature = m_signatureSource(); });
    return m_readerSignature;
}

QString CaseDirectoryIndexCache::defaultFileURL()
{
    return LocalDataMaintenanceService::defaultApplicationSupportRoot() + QLatin1Char('/') + fileName();
}

QHash<QString, CachedDocumentReading> CaseDirectoryIndexCache::load(const QString &rootPath) const
{
    const std::optional<QByteArray> bytes = readPrivateFile(m_fileURL);
    if (!bytes)
        return {};
    return decoded(*bytes, rootPath).value_or(QHash<QString, CachedDocumentReading>());
}

// The file holds one root and exactly the readings passed in: saving another root replaces the
// earlier one, whose next load then comes back empty.
void CaseDirectoryIndexCache::save(const QString &rootPath, const QHash<QString, CachedDocumentReading> &readings) const
{
    LocalStoreFiles::preparePrivateDirectory(LocalStoreFiles::folderOf(m_fileURL));
    AtomicReplacement file(m_fileURL, LocalStoreFiles::temporaryName(temporaryPrefix()));
    file.append(encoded(rootPath, readings));
    file.commit();
}

QByteArray CaseDirectoryIndexCache::encoded(const QString &rootPath,
                                            const QHash<QString, CachedDocumentReading> &readings) const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Pinned so that a newer Qt keeps the same byte layout; decoded must set the same version.
    stream.setVersion(QDataStream::Qt_6_4);
    stream << magic << formatVersion << rootPath << readerSignature() << quint32(readings.size());
    // In path order, so the same readings always give the same bytes.
    QStringList paths = readings.keys();
    std::sort(paths.begin(), paths.end());
    for (const QString &path : std::as_const(paths)) {
        const CachedDocumentReading &reading = readings[path];
        stream << path << reading.stamp.device << reading.stamp.inode << reading.stamp.size
               << reading.stamp.modificationNanoseconds << reading.stamp.changeNanoseconds;
        write(stream, reading.textLayer);
        stream << reading.recognition.has_value();
        if (reading.recognition)
            write(stream, *reading.recognition);
    }
    // The digest covers everything before it and must stay last, because decoded takes the final
    // 32 bytes as the digest.
    bytes.append(Sha256::ofBytes(bytes));
    return bytes;
}

std::optional<QHash<QString, CachedDocumentReading>> CaseDirectoryIndexCache::decoded(const QByteArray &bytes,
                                                                                       const QString &rootPath) const
{
    // Without this, a file of 10 bytes would ask for a content length of -22.
    if (bytes.size() < digestSize)
        return std::nullopt;
    const QByteArray content = bytes.first(bytes.size() - digestSize);
    if (Sha256::ofBytes(content) != bytes.last(digestSize))
        return std::nullopt;
    QDataStream stream(content);
    stream.setVersion(QDataStream::Qt_6_4);
    quint32 fileMagic = 0;
    quint32 version = 0;
    QString root;
    QByteArray signature;
    quint32 count = 0;
    stream >> fileMagic >> version >> root >> signature >> count;
    // The signature is compared last, so its source runs only once the rest of the header fits. A
    // different signature discards the readings another reader made.
    if (stream.status() != QDataStream::Ok || fileMagic != magic || version != formatVersion || root != rootPath
        || signature != readerSignature())
        return std::nullopt;
    QHash<QString, CachedDocumentReading> readings;
    for (quint32 index = 0; index < count; ++index) {
        QString path;
        CachedDocumentReading reading;
        bool hasRecognition = false;
        stream >> path >> reading.stamp.device >> reading.stamp.inode >> reading.stamp.size
            >> reading.stamp.modificationNanoseconds >> reading.stamp.changeNanoseconds;
        if (!read(stream, reading.textLayer))
            return std::nullopt;
        stream >> hasRecognition;
        if (hasRecognition) {
            reading.recognition.emplace();
            if (!read(stream, *reading.recognition))
                return std::nullopt;
        }
        // Also catches data that ended at the recognition flag, before the entry is inserted.
        if (stream.status() != QDataStream::Ok)
            return std::nullopt;
        readings.insert(path, std::move(reading));
    }
    // Bytes left over mean the count and the entries disagree, so nothing is kept.
    if (!stream.atEnd())
        return std::nullopt;
    return readings;
}
