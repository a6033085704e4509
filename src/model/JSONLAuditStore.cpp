#include "JSONLAuditStore.h"

#include "model/AuditStoreError.h"
#include "model/DecodingError.h"
#include "model/LocalDataMaintenanceService.h"
#include "model/LocalStoreFiles.h"
#include "platform/files/AppendingFile.h"
#include "platform/files/FileSystemError.h"
#include "platform/files/PosixFiles.h"
#include "platform/files/SafeFiles.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentMap>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

JSONLAuditStore::JSONLAuditStore(std::optional<QString> fileURL)
    : m_fileURL(fileURL.value_or(defaultFileURL()))
{
}

QString JSONLAuditStore::defaultFileURL()
{
    return LocalDataMaintenanceService::defaultApplicationSupportRoot() + QLatin1Char('/') + fileName();
}

QCoro::Task<> JSONLAuditStore::prepareStorage()
{
    const QString path = m_fileURL;
    return m_executor.run([path] { prepareStorageBlocking(path); });
}

QCoro::Task<> JSONLAuditStore::append(AuditEvent event)
{
    const QString path = m_fileURL;
    return m_executor.run([path, event, known = m_known] { appendBlocking(path, event, *known); });
}

QCoro::Task<bool> JSONLAuditStore::appendIfAbsent(AuditEvent event)
{
    const QString path = m_fileURL;
    return m_executor.run([path, event, known = m_known] { return appendIfAbsentBlocking(path, event, *known); });
}

QCoro::Task<QList<AuditEvent>> JSONLAuditStore::loadEvents()
{
    const QString path = m_fileURL;
    return m_executor.run([path, known = m_known] { return loadEventsBlocking(path, *known); });
}

void JSONLAuditStore::prepareStorageBlocking(const QString &path)
{
    const QFileInfo file(path);
    // An existing folder keeps its mode: the log may share a folder the user set up.
    SafeFiles::createPrivateDirectory(file.absolutePath());
    if (!PosixFiles::status(path)) {
        const FileDescriptor folder = PosixFiles::openDirectory(file.absolutePath());
        try {
            PosixFiles::createExclusive(file.fileName(), folder.get(), 0600);
        } catch (const FileSystemError &error) {
            if (error.errorNumber() != EEXIST)
                throw;
        }
    }
    LocalStoreFiles::setPrivateFileMode(path);
}

void JSONLAuditStore::appendBlocking(const QString &path, const AuditEvent &event, KnownLog &known)
{
    prepareStorageBlocking(path);
    const FileDescriptor file = AppendingFile::open(path);
    const FileStatus before = PosixFiles::status(file.get());
    QByteArray bytes = event.encodeLine() + '\n';
    // A last line cut off by a crash has no line feed; the new event starts on a line of its own
    // instead of being glued onto the broken one.
    const std::optional<char> last = AppendingFile::lastByte(file.get());
    if (last && *last != '\n')
        bytes.prepend('\n');
    const bool wasKnown = known.isKnown && known.identity == before.identity && known.size == before.size;
    known.isKnown = false;
    PosixFiles::writeAll(file.get(), bytes);
    PosixFiles::synchronize(file.get());
    if (!wasKnown)
        return;
    known.isKnown = true;
    known.size = before.size + bytes.size();
    known.ids.insert(event.id);
}

bool JSONLAuditStore::appendIfAbsentBlocking(const QString &path, const AuditEvent &event, KnownLog &known)
{
    const std::optional<FileStatus> status = PosixFiles::status(path);
    const bool isCurrent = known.isKnown && status && known.identity == status->identity && known.size == status->size;
    if (!isCurrent) {
        try {
            loadEventsBlocking(path, known);
        } catch (const AuditStoreError &) {
            // The whole events were kept; a damaged line cannot be the event asked for.
        }
    }
    if (known.ids.contains(event.id))
        return false;
    appendBlocking(path, event, known);
    return true;
}

// Splits the log into lines as it streams by and decodes them a batch at a time on all cores, one
// batch while the next is being read, then takes them in order; remembers the first damage.
struct JSONLAuditStore::Reading {
    struct Line {
        QByteArray text {};
        bool tooLong = false;
        bool isTail = false;
        std::optional<AuditEvent> event {};
    };
    static constexpr size_t linesPerBatch = 8192;
    static constexpr qsizetype linePadding = 64;

    QList<AuditEvent> events {};
    std::vector<Line> batch {};
    std::vector<Line> decoding {};
    QFuture<void> decoded {};
    QByteArray pending {};
    bool pendingTooLong = false;
    int lineNumber = 0;
    int firstDamagedLine = 0;
    bool damagedLineWasTail = false;

    Reading() = default;
    Reading(const Reading &) = delete;
    Reading &operator=(const Reading &) = delete;
    // A read that fails part way still waits for the batch being decoded, which uses this reading.
    ~Reading() { decoded.waitForFinished(); }

    void line(const QByteArray &text, bool tooLong, bool isTail)
    {
        batch.push_back({.text = text, .tooLong = tooLong, .isTail = isTail});
        if (batch.size() >= linesPerBatch)
            startDecoding();
    }

    void startDecoding()
    {
        takeDecoded();
        decoding = std::move(batch);
        batch.clear();
        decoded = QtConcurrent::map(decoding, [](Line &line) {
            if (line.tooLong)
                return;
            try {
                line.event = AuditEvent::decodeLine(line.text);
            } catch (const DecodingError &) {
            }
        });
    }

    void takeDecoded()
    {
        decoded.waitForFinished();
        for (Line &line : decoding) {
            ++lineNumber;
            if (line.event) {
                events.append(std::move(*line.event));
            } else if (firstDamagedLine == 0) {
                firstDamagedLine = lineNumber;
                damagedLineWasTail = line.isTail;
            }
        }
        decoding.clear();
    }

    void feed(const char *bytes, qsizetype count)
    {
        const char *const end = bytes + count;
        while (bytes < end) {
            const auto *feedAt = static_cast<const char *>(std::memchr(bytes, '\n', size_t(end - bytes)));
            const char *stop = feedAt ? feedAt : end;
            if (!pendingTooLong) {
                if (pending.size() + (stop - bytes) > maximumLineLength) {
                    pendingTooLong = true;
                    pending.clear();
                } else {
                    // Room for the parser's padding too, so the line is not copied again to be read.
                    pending.reserve(pending.size() + (stop - bytes) + linePadding);
                    pending.append(bytes, stop - bytes);
                }
            }
            if (!feedAt)
                return;
            line(pending, pendingTooLong, false);
            pending.clear();
            pendingTooLong = false;
            bytes = feedAt + 1;
        }
    }

    // Takes the last line, which has no line feed, and whatever waits to be decoded.
    void end()
    {
        if (!pending.isEmpty() || pendingTooLong)
            line(pending, pendingTooLong, true);
        startDecoding();
        takeDecoded();
    }

    QList<AuditEvent> result() const
    {
        if (firstDamagedLine != 0)
            throw AuditStoreError(damagedLineWasTail ? AuditStoreError::Case::truncatedTail
                                                     : AuditStoreError::Case::invalidLine,
                                  firstDamagedLine, events);
        return events;
    }
};

QList<AuditEvent> JSONLAuditStore::loadEventsBlocking(const QString &path, KnownLog &known)
{
    known.isKnown = false;
    FileDescriptor file;
    try {
        file = PosixFiles::openForReading(path);
    } catch (const FileSystemError &error) {
        if (error.errorNumber() != ENOENT)
            throw;
        known = KnownLog{.isKnown = true};
        return {};
    }
    const FileStatus status = PosixFiles::status(file.get());
    if (status.kind != FileKind::regular)
        throw FileSystemError(QStringLiteral("open"), EINVAL, path);
    Reading reading;
    constexpr qint64 chunk = 1 << 20;
    QByteArray buffer(chunk, Qt::Uninitialized);
    qint64 offset = 0;
    for (;;) {
        const qint64 count = PosixFiles::readAt(file.get(), buffer.data(), chunk, offset);
        if (count == 0)
            break;
        reading.feed(buffer.constData(), count);
        offset += count;
    }
    reading.end();
    known.identity = status.identity;
    known.size = offset;
    known.ids.clear();
    for (const AuditEvent &event : std::as_const(reading.events))
        known.ids.insert(event.id);
    known.isKnown = true;
    return reading.result();
}

QList<AuditEvent> JSONLAuditStore::decodeLog(const QByteArray &bytes)
{
    Reading reading;
    reading.feed(bytes.constData(), bytes.size());
    reading.end();
    return reading.result();
}
