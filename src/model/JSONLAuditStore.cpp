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

#include <cerrno>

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
    return m_executor.run([path, event] { appendBlocking(path, event); });
}

QCoro::Task<bool> JSONLAuditStore::appendIfAbsent(AuditEvent event)
{
    const QString path = m_fileURL;
    return m_executor.run([path, event] { return appendIfAbsentBlocking(path, event); });
}

QCoro::Task<QList<AuditEvent>> JSONLAuditStore::loadEvents()
{
    const QString path = m_fileURL;
    return m_executor.run([path] { return loadEventsBlocking(path); });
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

void JSONLAuditStore::appendBlocking(const QString &path, const AuditEvent &event)
{
    prepareStorageBlocking(path);
    const FileDescriptor file = AppendingFile::open(path);
    QByteArray bytes = event.encodeLine() + '\n';
    // A last line cut off by a crash has no line feed; the new event starts on a line of its own
    // instead of being glued onto the broken one.
    const std::optional<char> last = AppendingFile::lastByte(file.get());
    if (last && *last != '\n')
        bytes.prepend('\n');
    PosixFiles::writeAll(file.get(), bytes);
    PosixFiles::synchronize(file.get());
}

bool JSONLAuditStore::appendIfAbsentBlocking(const QString &path, const AuditEvent &event)
{
    const QList<AuditEvent> events = loadEventsBlocking(path);
    for (const AuditEvent &existing : events) {
        if (existing.id == event.id)
            return false;
    }
    appendBlocking(path, event);
    return true;
}

QList<AuditEvent> JSONLAuditStore::loadEventsBlocking(const QString &path)
{
    const std::optional<QByteArray> bytes = SafeFiles::readFile(path);
    if (!bytes)
        return {};
    return decodeLog(*bytes);
}

QList<AuditEvent> JSONLAuditStore::decodeLog(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    const bool endsWithLineFeed = bytes.endsWith('\n');
    QList<QByteArray> lines = bytes.split('\n');
    if (endsWithLineFeed)
        lines.removeLast();
    QList<AuditEvent> events;
    events.reserve(lines.size());
    for (qsizetype index = 0; index < lines.size(); ++index) {
        try {
            events.append(AuditEvent::decodeLine(lines.at(index)));
        } catch (const DecodingError &) {
            const bool isTornTail = !endsWithLineFeed && index == lines.size() - 1;
            throw AuditStoreError(isTornTail ? AuditStoreError::Case::truncatedTail : AuditStoreError::Case::invalidLine,
                                  int(index + 1), events);
        }
    }
    return events;
}
