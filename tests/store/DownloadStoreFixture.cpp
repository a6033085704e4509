/*
 * Builds a delivery store whose downloads are scripted while message rendering, PDF merging and
 * archiving run for real on the fixture's folders. The store shares the fixture's downloader
 * object, so what a test sets on it after making the store still reaches the next download. A gate
 * holds a coroutine at a known point until the test opens it. Staged files come with a
 * DeliveryDocument that matches them, and audit events are cut down to lines that can be compared.
 */
#include "DownloadStoreFixture.h"

#include "common/AwaitTask.h"

#include "archive/ArchiveDirectoryAccessService.h"
#include "archive/ArchiveSourceResolver.h"
#include "archive/CaseDocumentArchiver.h"
#include "common/TestSupport.h"
#include "documents/CancellationError.h"
#include "documents/NativeCourtMessagePDFRenderer.h"
#include "documents/NativeStagedPDFMerger.h"
#include "documents/SecurePDFStager.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>

QCoro::Task<CourtDocumentDownloadResult> ScriptedDownloader::downloadDocuments(QString deliveryLink, QUuid taskID)
{
    // A default stop token can never be stopped, so a call through this overload passes the stop
    // check below.
    return downloadDocuments(std::move(deliveryLink), taskID, std::stop_token());
}

QCoro::Task<CourtDocumentDownloadResult> ScriptedDownloader::downloadDocuments(QString deliveryLink, QUuid,
                                                                               std::stop_token stopToken)
{
    // Recorded before the gate, so a test can see the link while the download is still held.
    links.append(deliveryLink);
    if (gate) {
        // Asking for the future also marks the gate as reached, which releases a test waiting on
        // reached().
        QFuture<void> opened = gate->future();
        co_await opened;
    }
    if (beforeAnswer)
        beforeAnswer();
    // The token is read only here: a stop requested at the gate shows once the gate opens, and one
    // requested by beforeAnswer still counts. A stop wins over a scripted error.
    if (stopToken.stop_requested())
        throw CancellationError();
    if (error)
        std::rethrow_exception(error);
    // Copied, so the same scripted result can answer later calls too.
    CourtDocumentDownloadResult answer = result;
    co_return answer;
}

QCoro::Task<StagedPDFMergeResult> GatedMerger::mergeStagedPDFs(QUuid taskID, QList<DeliveryDocument> documents,
                                                               QDateTime now, QTimeZone calendarZone)
{
    // Counted before the wait, so a merge held at the gate is already in the count.
    ++calls;
    QFuture<void> opened = gate->future();
    co_await opened;
    QCoro::Task<StagedPDFMergeResult> merging =
        m_merger->mergeStagedPDFs(taskID, std::move(documents), std::move(now), std::move(calendarZone));
    StagedPDFMergeResult result = co_await std::move(merging);
    co_return result;
}

std::unique_ptr<DeliveryStore> DownloadStoreFixture::makeDownloadStore(QList<DeliveryTask> tasks,
                                                                       std::shared_ptr<StagedPDFMerging> merger)
{
    DeliveryStoreServices services = folders.services();
    services.taskStore = taskStore;
    services.documentDownloader = downloader;
    services.messagePDFRenderer =
        std::make_shared<NativeCourtMessagePDFRenderer>(SecurePDFStager(folders.stagingFolder()));
    services.stagedPDFMerger = merger ? std::move(merger) : realMerger();
    services.caseDocumentArchiver = std::make_shared<CaseDocumentArchiver>(folders.stagingFolder());
    services.archiveSourceResolver = std::make_shared<ArchiveSourceResolver>(folders.stagingFolder());
    services.archiveDirectoryAccess = std::make_shared<ArchiveDirectoryAccessService>();
    if (auditStore)
        services.auditStore = auditStore;
    // Saved before the list is moved into the store, so the task file agrees with it when the
    // store loads its persisted tasks. An empty list saves nothing and leaves whatever taskStore
    // holds.
    if (!tasks.isEmpty())
        awaitTask(taskStore->save(tasks));
    return std::make_unique<DeliveryStore>(std::move(tasks), AppSafetySettings{}, std::move(services), true);
}

std::shared_ptr<StagedPDFMerging> DownloadStoreFixture::realMerger() const
{
    return std::make_shared<NativeStagedPDFMerger>(folders.stagingFolder());
}

DeliveryDocument DownloadStoreFixture::stageFile(const QUuid &taskID, const QString &name,
                                                 const QByteArray &bytes) const
{
    const QString path = taskStagingFolder(taskID) + QLatin1Char('/') + name;
    writeTestFile(path, bytes);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return DeliveryDocument{.id = QUuid::createUuid(), .name = name, .sha256 = sha256Hex(bytes), .localPath = path};
}

QByteArray DownloadStoreFixture::pdfWithPages(const QString &name, int pageCount)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the painter first and then the writer, which completes the PDF; the
        // buffer is read only after that.
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Tessarune tests"));
        QPainter painter(&writer);
        for (int page = 1; page <= pageCount; ++page) {
            // The writer starts on its first page, so three pages need two newPage calls.
            if (page > 1)
                writer.newPage();
            painter.drawText(200, 400, name + QStringLiteral(" %1").arg(page));
        }
    }
    return buffer.data();
}

DeliveryTask DownloadStoreFixture::ignoredMessageTask(int second, const QString &body)
{
    DeliveryTask task = makeTask(second, DeliveryTaskStatus::ignored);
    task.originalURL.reset();
    task.sourceMessageBody = body;
    task.source = DeliveryTaskSource::messages;
    return task;
}

// GoogleTest finds this by argument-dependent lookup and prints a failed comparison as
// kind/outcome/name.
void PrintTo(const AuditLine &line, std::ostream *stream)
{
    *stream << rawValue(line.kind).toStdString() << '/' << rawValue(line.outcome).toStdString() << '/'
            << line.documentName.toStdString();
}

QList<AuditLine> auditLines(const QList<AuditEvent> &events)
{
    QList<AuditLine> lines;
    // A missing document name becomes an empty string, so it compares equal to an empty name.
    for (const AuditEvent &event : events)
        lines.append({event.kind, event.outcome, event.documentName.value_or(QString())});
    return lines;
}

QList<AuditLine> auditLines(const QList<AuditEvent> &events, const QUuid &taskID)
{
    QList<AuditEvent> own;
    for (const AuditEvent &event : events) {
        if (event.taskID == taskID)
            own.append(event);
    }
    return auditLines(own);
}
