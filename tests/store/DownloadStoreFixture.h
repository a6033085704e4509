#pragma once

#include "ArchiveStoreFixture.h"

#include "documents/CourtDocumentDownloadServicing.h"
#include "documents/StagedPDFMerging.h"

#include <QFuture>
#include <QPromise>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// Holds an awaiting coroutine until the test opens it.
class TestGate
{
public:
    TestGate()
    {
        m_promise.start();
        m_reached.start();
    }
    QFuture<void> future()
    {
        if (!m_reached.future().isFinished())
            m_reached.finish();
        return m_promise.future();
    }
    void open() { m_promise.finish(); }
    // Ends once a coroutine has come to the gate.
    QFuture<void> reached() { return m_reached.future(); }

private:
    QPromise<void> m_promise;
    QPromise<void> m_reached;
};

// A downloader that stages what the test gives it, or throws what it is told. It may wait at a gate
// before it answers, and it ends with CancellationError when asked to stop before it answers.
class ScriptedDownloader final : public CourtDocumentDownloadServicing
{
public:
    QCoro::Task<CourtDocumentDownloadResult> downloadDocuments(QString deliveryLink, QUuid taskID) override;
    QCoro::Task<CourtDocumentDownloadResult> downloadDocuments(QString deliveryLink, QUuid taskID,
                                                               std::stop_token stopToken) override;

    CourtDocumentDownloadResult result {};
    std::exception_ptr error {};
    std::shared_ptr<TestGate> gate {};
    // Runs once the answer is ready, just before it is given.
    std::function<void()> beforeAnswer {};
    QStringList links {};
};

// A merger that waits at a gate, then hands the merge to a real one.
class GatedMerger final : public StagedPDFMerging
{
public:
    explicit GatedMerger(std::shared_ptr<StagedPDFMerging> merger) : m_merger(std::move(merger)) {}
    QCoro::Task<StagedPDFMergeResult> mergeStagedPDFs(QUuid taskID, QList<DeliveryDocument> documents, QDateTime now,
                                                      QTimeZone calendarZone) override;

    std::shared_ptr<TestGate> gate = std::make_shared<TestGate>();
    int calls = 0;

private:
    std::shared_ptr<StagedPDFMerging> m_merger;
};

// The archive fixture's real folders and services, with a scripted downloader, the real message
// renderer and the real merger, all on the fixture's staging root.
class DownloadStoreFixture : public ArchiveStoreFixture
{
public:
    std::unique_ptr<DeliveryStore> makeDownloadStore(QList<DeliveryTask> tasks,
                                                     std::shared_ptr<StagedPDFMerging> merger = {});
    std::shared_ptr<StagedPDFMerging> realMerger() const;

    // Stages the bytes in the task's folder as the stager would and describes the file.
    DeliveryDocument stageFile(const QUuid &taskID, const QString &name, const QByteArray &bytes) const;
    // A real PDF of `pageCount` pages, each naming the file and its page.
    static QByteArray pdfWithPages(const QString &name, int pageCount);
    // A task set aside at intake: a Messages row, no link and no document title.
    static DeliveryTask ignoredMessageTask(int second, const QString &body);

    std::shared_ptr<ScriptedDownloader> downloader = std::make_shared<ScriptedDownloader>();
};

struct AuditLine {
    AuditEventKind kind = AuditEventKind::downloadPlanned;
    AuditOutcome outcome = AuditOutcome::succeeded;
    QString documentName {};

    bool operator==(const AuditLine &) const = default;
};
void PrintTo(const AuditLine &line, std::ostream *stream);
QList<AuditLine> auditLines(const QList<AuditEvent> &events);
// The lines of one task's events only.
QList<AuditLine> auditLines(const QList<AuditEvent> &events, const QUuid &taskID);
