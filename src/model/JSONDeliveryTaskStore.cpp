#include "JSONDeliveryTaskStore.h"

#include "model/DecodingError.h"
#include "model/DeliveryTaskStoreError.h"
#include "model/LocalDataMaintenanceService.h"
#include "model/LocalStoreFiles.h"
#include "platform/files/AtomicReplacement.h"
#include "platform/files/FileSystemError.h"
#include "platform/files/PosixFiles.h"
#include "platform/files/SafeFiles.h"

#include <QDateTime>
#include <QFileInfo>

#include <cerrno>

JSONDeliveryTaskStore::JSONDeliveryTaskStore(std::optional<QString> fileURL)
    : m_fileURL(fileURL.value_or(defaultFileURL()))
{
}

QString JSONDeliveryTaskStore::defaultFileURL()
{
    return LocalDataMaintenanceService::defaultApplicationSupportRoot() + QLatin1Char('/') + fileName();
}

QCoro::Task<QList<DeliveryTask>> JSONDeliveryTaskStore::loadTasks()
{
    const QString path = m_fileURL;
    return m_executor.run([path] { return loadBlocking(path); });
}

QCoro::Task<> JSONDeliveryTaskStore::save(QList<DeliveryTask> tasks)
{
    const QString path = m_fileURL;
    return m_executor.run([path, tasks] { saveBlocking(path, tasks); });
}

void JSONDeliveryTaskStore::ensureDirectory(const QString &path)
{
    LocalStoreFiles::preparePrivateDirectory(LocalStoreFiles::folderOf(path));
}

void JSONDeliveryTaskStore::prepareStore(const QString &path)
{
    ensureDirectory(path);
    if (!PosixFiles::status(path))
        SafeFiles::writeAtomically(path, QByteArrayLiteral("[]"),
                                     LocalStoreFiles::temporaryName(temporaryPrefix()));
    LocalStoreFiles::setPrivateFileMode(path);
}

QList<DeliveryTask> JSONDeliveryTaskStore::loadBlocking(const QString &path)
{
    prepareStore(path);
    // Nothing saves while the list loads, so any temporary file here is a save a crash cut short.
    LocalStoreFiles::removeTemporaries(LocalStoreFiles::folderOf(path), {temporaryPrefix()});
    // A failed read leaves the file where it is: it may read fine next time.
    const std::optional<SafeFiles::OpenedFile> file = SafeFiles::openForReading(path, maximumFileSize);
    if (!file || file->status.size == 0)
        return {};
    try {
        // Read a piece at a time: the whole text is never held beside the tasks made from it.
        return DeliveryTask::decodeList([&file, &path](char *into, qint64 count, qint64 offset) {
            const qint64 got = PosixFiles::readAt(file->descriptor.get(), into, count, offset);
            // The file may have grown while it was read; whatever it gained is held to the same limit.
            if (offset + got > maximumFileSize)
                throw FileSystemError(QStringLiteral("read"), EFBIG, path);
            return got;
        });
    } catch (const DecodingError &error) {
        const std::optional<QString> aside = setAside(path);
        if (!aside)
            throw;
        throw DeliveryTaskStoreError(DeliveryTaskStoreError::Case::unreadableFileSetAside, error.message(), *aside);
    }
}

void JSONDeliveryTaskStore::saveBlocking(const QString &path, const QList<DeliveryTask> &tasks)
{
    ensureDirectory(path);
    // The file takes each piece of the list as soon as it is written, so the disk works meanwhile.
    AtomicReplacement file(path, LocalStoreFiles::temporaryName(temporaryPrefix()));
    DeliveryTask::encodeList(tasks, [&file](const QByteArray &piece) { file.append(piece); });
    file.commit();
}

std::optional<QString> JSONDeliveryTaskStore::setAside(const QString &path)
{
    const QFileInfo file(path);
    try {
        const FileDescriptor folder = PosixFiles::openDirectory(file.absolutePath());
        const std::optional<FileStatus> status = PosixFiles::status(file.fileName(), folder.get());
        if (!status || status->kind != FileKind::regular)
            return std::nullopt;
        const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
        const QString stem = file.completeBaseName() + QStringLiteral(".unreadable-") + stamp;
        for (int attempt = 1; attempt <= 100; ++attempt) {
            const QString name = stem + (attempt == 1 ? QString() : QStringLiteral("-%1").arg(attempt))
                                 + QStringLiteral(".json");
            try {
                // Never replaces: an earlier set-aside copy of the same second stays as it is.
                PosixFiles::renameNoReplace(file.fileName(), name, folder.get(), folder.get());
            } catch (const FileSystemError &error) {
                if (error.errorNumber() == EEXIST)
                    continue;
                throw;
            }
            const QString asidePath = file.absolutePath() + QLatin1Char('/') + name;
            // Already moved: a failure of these two steps must not hide where the file went.
            try {
                PosixFiles::synchronize(folder.get());
                LocalStoreFiles::setPrivateFileMode(asidePath);
            } catch (const FileSystemError &) {
            }
            return asidePath;
        }
    } catch (const FileSystemError &) {
        // The file stays where it is; the read error is the one to report.
    }
    return std::nullopt;
}
