#pragma once

#include "model/AuditEvent.h"
#include "platform/core/SerialExecutor.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// The audit log "audit-events-v1.jsonl": one compact JSON event per line, appended in place and
// synchronised, never rewritten. One call at a time, off the main thread, in the order the calls
// arrive. Throws AuditStoreError for a damaged log and FileSystemError otherwise.
class JSONLAuditStore
{
public:
    // Without a path, the default file in the local data folder. Touches no file.
    explicit JSONLAuditStore(std::optional<QString> fileURL = std::nullopt);

    static QString fileName() { return QStringLiteral("audit-events-v1.jsonl"); }
    static QString defaultFileURL();
    QString fileURL() const { return m_fileURL; }

    // The folder (0700 when created here) and the file (0600) exist afterwards.
    QCoro::Task<> prepareStorage();
    QCoro::Task<> append(AuditEvent event);
    // Appends unless an event with the same id is in the log; true when it appended. A damaged log
    // refuses, since it cannot tell whether the event is already there.
    QCoro::Task<bool> appendIfAbsent(AuditEvent event);
    // All events in file order; a missing file is an empty log and is not created.
    QCoro::Task<QList<AuditEvent>> loadEvents();

    // The events of a whole log file's bytes; throws AuditStoreError at the first damaged line.
    static QList<AuditEvent> decodeLog(const QByteArray &bytes);

private:
    static void prepareStorageBlocking(const QString &path);
    static void appendBlocking(const QString &path, const AuditEvent &event);
    static bool appendIfAbsentBlocking(const QString &path, const AuditEvent &event);
    static QList<AuditEvent> loadEventsBlocking(const QString &path);

    QString m_fileURL;
    SerialExecutor m_executor;
};
