#pragma once

#include "model/AuditEvent.h"
#include "platform/core/SerialExecutor.h"
#include "platform/files/FileIdentity.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QUuid>
#include <QString>

#include <memory>
#include <optional>

// The audit log "audit-events-v1.jsonl": one compact JSON event per line, appended in place and
// synchronised, never rewritten. One call at a time, off the main thread, in the order the calls
// arrive. The log is read as a stream, and the ids it holds are kept after the first read, so a
// checked append reads the file again only when something else changed it. A damaged line is
// skipped and reported (AuditStoreError); FileSystemError for anything else.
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
    // The events in this order, written together and synchronised once: a process that ends meanwhile
    // leaves all of them in the log or none, never the first few.
    QCoro::Task<> append(QList<AuditEvent> events);
    // Appends unless a whole event with the same id is in the log; true when it appended. A damaged
    // line holds no whole event, so it does not stop the append.
    QCoro::Task<bool> appendIfAbsent(AuditEvent event);
    // All whole events in file order; a missing file is an empty log and is not created. A damaged line
    // throws AuditStoreError carrying every whole event, those after the damage included.
    QCoro::Task<QList<AuditEvent>> loadEvents();

    // The events of a whole log file's bytes, as loadEvents reads them.
    static QList<AuditEvent> decodeLog(const QByteArray &bytes);

    // A longer line is damaged: no event comes near it.
    static constexpr qsizetype maximumLineLength = 1 << 20;

private:
    // What the last read or append saw: the file, its size and the ids in it.
    struct KnownLog {
        bool isKnown = false;
        FileIdentity identity {};
        qint64 size = 0;
        QSet<QUuid> ids {};
    };
    struct Reading;

    static void prepareStorageBlocking(const QString &path);
    static void appendBlocking(const QString &path, const QList<AuditEvent> &events, KnownLog &known);
    static bool appendIfAbsentBlocking(const QString &path, const AuditEvent &event, KnownLog &known);
    static QList<AuditEvent> loadEventsBlocking(const QString &path, KnownLog &known);

    QString m_fileURL;
    // Touched only by calls on the executor, one at a time.
    std::shared_ptr<KnownLog> m_known = std::make_shared<KnownLog>();
    SerialExecutor m_executor;
};
