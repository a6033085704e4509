#pragma once

#include "archive/CaseDocumentArchiving.h"
#include "archive/CaseFolderFileOperations.h"
#include "archive/SecureArchiveDestinationDecision.h"
#include "archive/ValidatedArchiveDocument.h"
#include "platform/core/SerialExecutor.h"

#include <functional>
#include <optional>

// Copies a task's staged, hash-verified PDFs into one case folder. Every document is validated before
// anything is written; each then goes under its own name, is recognised as already there (same digest),
// or goes under a conflict name "stem-yyyyMMdd-HHmmss[-n].ext". It never replaces or deletes a file of
// the user's, and a failed run removes what it created. Runs serve one call at a time off the main thread.
class CaseDocumentArchiver final : public CaseDocumentArchiving
{
public:
    using PlanningCallback = std::function<void(int index, const QString &sourcePath)>;
    using CheckpointHook = CaseFolderFileOperations::CheckpointHook;

    static constexpr qint64 maximumByteCount = 104857600;

    // Without a staging root, the stager's default root. Both callbacks may throw to stop a run there.
    explicit CaseDocumentArchiver(std::optional<QString> stagingRootPath = {},
                                  PlanningCallback beforePlanningDocument = {}, CheckpointHook checkpointHook = {});

    QCoro::Task<CaseArchiveRunResult> archive(QUuid taskID, QList<DeliveryDocument> documents,
                                              QString authorizedRoot, QString targetDirectory, QDateTime stampDate,
                                              QTimeZone zone) override;
    QCoro::Task<> rollbackCreatedFiles(QList<CaseArchiveCreatedFile> createdFiles) override;
    QCoro::Task<QStringList> removeLeftoversOfKilledRuns() override;

    // The same run on the calling thread, blocking, for a caller that is already off the main thread
    // and serialises its own calls.
    CaseArchiveRunResult archiveBlocking(const QUuid &taskID, const QList<DeliveryDocument> &documents,
                                         const QString &authorizedRoot, const QString &targetDirectory,
                                         const QDateTime &stampDate, const QTimeZone &zone) const;
    void rollbackCreatedFilesBlocking(const QList<CaseArchiveCreatedFile> &createdFiles) const;

    QString stagingRootPath() const { return m_stagingRootPath; }

    // stem-yyyyMMdd-HHmmss, then "-n" from the second attempt on, then the extension; the stem is
    // shortened so the name keeps within a sanitised name's limits.
    static QString conflictName(const QString &fileName, const QDateTime &stampDate, const QTimeZone &zone,
                                qint64 attempt);

private:
    static void checkStagingFolder(const QString &path);
    static ValidatedArchiveDocument validateStagedDocument(const DeliveryDocument &document,
                                                           const QString &taskStagingDirectory);
    static QList<ValidatedArchiveDocument> validateStagedDocuments(const QList<DeliveryDocument> &documents,
                                                                   const QString &taskStagingDirectory);
    // Whether the re-check hashes the source, or leaves that to the copy that reads it anyway.
    enum class SourceContent { hash, copyHashes };
    static void reverifySource(const ValidatedArchiveDocument &source, SourceContent content);
    SecureArchiveDestinationDecision decideDestination(const ValidatedArchiveDocument &document, int directory,
                                                       const ArchiveTargetAuthorization &authorization,
                                                       const QDateTime &stampDate, const QTimeZone &zone) const;
    void archiveDocuments(const QList<ValidatedArchiveDocument> &documents,
                          const ArchiveTargetAuthorization &authorization, const QDateTime &stampDate,
                          const QTimeZone &zone, CaseArchiveRunResult &result) const;

    QString m_stagingRootPath;
    PlanningCallback m_beforePlanningDocument;
    CheckpointHook m_checkpointHook;
    CaseFolderFileOperations m_files;
    SerialExecutor m_executor;
};
