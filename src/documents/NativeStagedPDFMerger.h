#pragma once

#include "documents/StagedPDFMergeCheckpoint.h"
#include "documents/StagedPDFMerging.h"
#include "platform/core/SerialExecutor.h"
#include "platform/files/FileIdentity.h"
#include "platform/pdf/PdfPageMerger.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

// Merges a task's staged PDFs into one PDF in the task's staging folder. Every source is treated as
// untrusted: read through a descriptor that refuses symbolic links, within size limits, checked against
// its recorded SHA-256. The output is written to a hidden temporary file, read back and verified, moved
// under a name that replaces nothing, and verified again. Identical earlier output is reused. One merge
// at a time for all tasks, off the main thread.
class NativeStagedPDFMerger final : public StagedPDFMerging
{
public:
    // Called at fixed points of a merge; throwing aborts the merge there with that point's clean-up.
    // The application passes none.
    using CheckpointHook = std::function<void(const StagedPDFMergeCheckpoint &)>;

    struct Limits {
        qint64 sourceBytes = 104857600;
        qint64 batchBytes = 524288000;
        qint64 outputBytes = 104857600;

        bool operator==(const Limits &) const = default;
    };

    // Without a root, the staging root the stager uses.
    explicit NativeStagedPDFMerger(std::optional<QString> stagingRootPath = std::nullopt,
                                   CheckpointHook checkpointHook = {});
    // Smaller limits let tests reach them with small files.
    NativeStagedPDFMerger(std::optional<QString> stagingRootPath, CheckpointHook checkpointHook, Limits limits);

    static QString outputStem() { return QStringLiteral("已下载文件合并"); }
    QString stagingRootPath() const { return m_stagingRootPath; }

    QCoro::Task<StagedPDFMergeResult> mergeStagedPDFs(QUuid taskID, QList<DeliveryDocument> documents, QDateTime now,
                                                      QTimeZone calendarZone) override;

    // SHA-256, as lower-case hex, of each source's UTF-8 name length, ":", name, "\n", digest, "\n", in
    // merge order. Recorded in the output's Subject.
    static QString sourceFingerprint(const QStringList &names, const QStringList &sha256Digests);

private:
    struct CachedManagedOutput {
        QString path {};
        QString sha256 {};
        FileIdentity identity {};
        int pageCount = 0;
    };

    StagedPDFMergeResult mergeBlocking(const QUuid &taskID, const QList<DeliveryDocument> &documents,
                                       const QDateTime &now, const QTimeZone &zone);
    StagedPDFMergeResult merge(const QUuid &taskID, const QList<DeliveryDocument> &documents, const QDateTime &now,
                               const QTimeZone &zone);
    std::optional<CachedManagedOutput> reusableCachedOutput(const QString &fingerprint, int folder,
                                                            const QString &folderPath, int expectedPageCount);
    void checkpoint(const StagedPDFMergeCheckpoint &point) const;

    QString m_stagingRootPath;
    CheckpointHook m_checkpointHook;
    Limits m_limits;
    QHash<QString, CachedManagedOutput> m_cachedManagedOutputs; // touched only on the executor's thread
    // Last: destroyed first, so a running merge finishes before the rest goes. Its thread has the stack
    // the page copy is bounded for, the same on every machine.
    SerialExecutor m_executor {PdfPageMerger::threadStackBytes};
};
