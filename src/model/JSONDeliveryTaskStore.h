#pragma once

#include "model/DeliveryTaskPersisting.h"
#include "platform/core/SerialExecutor.h"

#include <QString>

#include <optional>

// The task list in "delivery-tasks-v1.json" (0600, folder 0700): one indented JSON array, replaced
// whole on every save through a synchronised temporary file ".delivery-tasks-<UUID>.tmp". One call at a
// time, off the main thread. Throws FileSystemError, DecodingError and DeliveryTaskStoreError.
class JSONDeliveryTaskStore final : public DeliveryTaskPersisting
{
public:
    // Without a path, the default file in the local data folder. Touches no file.
    explicit JSONDeliveryTaskStore(std::optional<QString> fileURL = std::nullopt);

    static QString fileName() { return QStringLiteral("delivery-tasks-v1.json"); }
    // What the temporary file of a save is named after (LocalStoreFiles::temporaryName).
    static QString temporaryPrefix() { return QStringLiteral("delivery-tasks"); }
    // Far above what 10 000 tasks take (about 40 MB), far below what would exhaust memory.
    static constexpr qint64 maximumFileSize = qint64(512) << 20;
    static QString defaultFileURL();
    QString fileURL() const { return m_fileURL; }

    // A file whose content cannot be decoded is moved aside (DeliveryTaskStoreError names where)
    // rather than left for the next save to overwrite; a file that cannot be read, or is larger than
    // maximumFileSize, stays where it is and the error is thrown as it came.
    QCoro::Task<QList<DeliveryTask>> loadTasks() override;
    QCoro::Task<> save(QList<DeliveryTask> tasks) override;

    // Blocking steps, for callers already off the main thread.
    // The folder with missing parents, 0700, also when it existed.
    static void ensureDirectory(const QString &path);
    // The folder, and the file holding "[]" when there was none; the file is 0600 afterwards.
    static void prepareStore(const QString &path);

private:
    static QList<DeliveryTask> loadBlocking(const QString &path);
    static void saveBlocking(const QString &path, const QList<DeliveryTask> &tasks);
    // The set-aside path, or nothing when the file could not be moved.
    static std::optional<QString> setAside(const QString &path);

    QString m_fileURL;
    SerialExecutor m_executor;
};
