#include "JSONLAuditStore.h"

#include "model/AuditStoreError.h"
#include "model/DecodingError.h"
#include "model/JsonTree.h"
#include "model/LocalDataMaintenanceService.h"
#include "model/LocalStoreFiles.h"
#include "platform/files/AppendingFile.h"
#include "platform/files/FileSystemError.h"
#include "platform/files/PosixFiles.h"
#include "platform/files/SafeFiles.h"

#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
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
    return append(QList<AuditEvent>{std::move(event)});
}

QCoro::Task<> JSONLAuditStore::append(QList<AuditEvent> events)
{
    const QString path = m_fileURL;
    return m_executor.run([path, events = std::move(events), known = m_known] { appendBlocking(path, events, *known); });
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

void JSONLAuditStore::appendBlocking(const QString &path, const QList<AuditEvent> &events, KnownLog &known)
{
    prepareStorageBlocking(path);
    const FileDescriptor file = AppendingFile::open(path);
    const FileStatus before = PosixFiles::status(file.get());
    QByteArray bytes;
    for (const AuditEvent &event : events)
        bytes += event.encodeLine() + '\n';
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
    for (const AuditEvent &event : events)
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
    appendBlocking(path, {event}, known);
    return true;
}

// Cuts the log as it streams by into blocks of whole lines, which are split and decoded on all cores
// while the next ones are read; their lines are then taken in order. Remembers the first damage.
struct JSONLAuditStore::Reading {
    struct Block {
        QByteArray text {};        // whole lines, each ending in a line feed but the log's last one
        bool endsTheLog = false;   // the last line has no line feed
        bool oneLineTooLong = false; // in place of text: a single line over the limit, not kept
        std::vector<std::optional<AuditEvent>> lines {};
    };
    // Blocks being decoded at once: one per core keeps every core busy; each more only holds memory.
    const size_t blocksInFlight = size_t(std::max(1, QThread::idealThreadCount()));

    QList<AuditEvent> events {};
    std::deque<std::pair<std::unique_ptr<Block>, QFuture<void>>> decoding {};
    QSet<QString> texts {}; // the case numbers and document names met so far
    QByteArray carried {}; // the start of a line the next bytes finish
    bool carriedTooLong = false;
    int lineNumber = 0;
    int firstDamagedLine = 0;
    bool damagedLineWasTail = false;

    Reading() = default;
    Reading(const Reading &) = delete;
    Reading &operator=(const Reading &) = delete;
    // A read that fails part way still waits for the blocks being decoded.
    ~Reading()
    {
        for (auto &[block, decoded] : decoding)
            decoded.waitForFinished();
    }

    static void decode(Block &block)
    {
        if (block.oneLineTooLong) {
            block.lines.emplace_back();
            return;
        }
        const char *start = block.text.constData();
        const char *const end = start + block.text.size();
        while (start < end) {
            const auto *feed = static_cast<const char *>(std::memchr(start, '\n', size_t(end - start)));
            const char *const stop = feed ? feed : end;
            std::optional<AuditEvent> &event = block.lines.emplace_back();
            if (stop - start <= maximumLineLength) {
                // Room for the parser's padding too, so the line is not copied again to be read.
                QByteArray line;
                line.reserve((stop - start) + JsonTree::padding);
                line.append(start, stop - start);
                try {
                    event = AuditEvent::decodeLine(line);
                } catch (const DecodingError &) {
                }
            }
            start = stop + 1;
        }
    }

    void add(std::unique_ptr<Block> block)
    {
        if (decoding.size() >= blocksInFlight)
            takeOldest();
        Block &decoded = *block;
        decoding.emplace_back(std::move(block), QtConcurrent::run([&decoded] { decode(decoded); }));
    }

    void takeOldest()
    {
        auto [block, decoded] = std::move(decoding.front());
        decoding.pop_front();
        decoded.waitForFinished();
        for (size_t index = 0; index < block->lines.size(); ++index) {
            ++lineNumber;
            if (block->lines[index]) {
                share(block->lines[index]->caseNumber);
                share(block->lines[index]->documentName);
                events.append(std::move(*block->lines[index]));
            } else if (firstDamagedLine == 0) {
                firstDamagedLine = lineNumber;
                damagedLineWasTail = block->endsTheLog && index + 1 == block->lines.size();
            }
        }
    }

    // The events of one task name the same case and the same few documents again and again: their
    // copies share one string each instead of each holding its own.
    void share(std::optional<QString> &text)
    {
        if (!text)
            return;
        const auto known = texts.constFind(*text);
        if (known != texts.cend())
            *text = *known;
        else
            texts.insert(*text);
    }

    void carry(const char *bytes, qsizetype count)
    {
        if (carriedTooLong)
            return;
        if (carried.size() + count > maximumLineLength) {
            carriedTooLong = true;
            carried.clear();
            return;
        }
        carried.append(bytes, count);
    }

    void feed(const char *bytes, qsizetype count)
    {
        const char *const end = bytes + count;
        if (carriedTooLong) {
            // The rest of a line over the limit is passed over up to its line feed.
            const auto *feed = static_cast<const char *>(std::memchr(bytes, '\n', size_t(count)));
            if (!feed)
                return;
            add(std::make_unique<Block>(Block{.oneLineTooLong = true}));
            carriedTooLong = false;
            bytes = feed + 1;
        }
        const auto *lastFeed = static_cast<const char *>(memrchr(bytes, '\n', size_t(end - bytes)));
        if (!lastFeed) {
            carry(bytes, end - bytes);
            return;
        }
        auto block = std::make_unique<Block>();
        block->text.reserve(carried.size() + (lastFeed + 1 - bytes));
        block->text.append(carried).append(bytes, lastFeed + 1 - bytes);
        carried.clear();
        add(std::move(block));
        carry(lastFeed + 1, end - (lastFeed + 1));
    }

    // Takes the last line, which has no line feed, and whatever waits to be decoded.
    void end()
    {
        if (carriedTooLong)
            add(std::make_unique<Block>(Block{.endsTheLog = true, .oneLineTooLong = true}));
        else if (!carried.isEmpty())
            add(std::make_unique<Block>(Block{.text = std::exchange(carried, {}), .endsTheLog = true}));
        while (!decoding.empty())
            takeOldest();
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
