/*
 * Builds the delivery store that archive tests run on and reads back what it left on disk. A test
 * stages files with downloadedTask, hands the tasks to makeStore, which saves them and wires the
 * services, and then calls authorizeCaseRoot to give the store its case root. The stores of one
 * fixture share taskStore and shownFolders, so save counts, pending failures and recorded folders
 * carry over from one store to the next. Optional services have to be set before makeStore,
 * because it reads them while building.
 */
#include "ArchiveStoreFixture.h"

#include "common/AwaitTask.h"

#include "archive/ArchiveDirectoryAccessService.h"
#include "archive/ArchiveSourceResolver.h"
#include "common/TestSupport.h"
#include "model/JSONLAuditStore.h"
#include "platform/files/FileSystemError.h"
#include "platform/files/Sha256.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <utility>

QCoro::Task<> InterruptibleTaskStore::save(QList<DeliveryTask> tasks)
{
    // Counts attempts, so a save that fails below is counted too.
    ++saveCount;
    // The callback is taken out before it runs, so one that itself causes a save does not call
    // itself again.
    if (const std::function<void()> starting = std::exchange(beforeNextSave, {}))
        starting();
    if (answersLater)
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // Checked after the wait, so a failure can arrive late as well. With failingSaves at 2, two
    // saves throw before reaching the file and the third writes it.
    if (failingSaves > 0) {
        --failingSaves;
        throw FileSystemError(QStringLiteral("renameat2"), EIO, m_store.fileURL());
    }
    co_await m_store.save(std::move(tasks));
}

// The task file's path comes from folders, which is declared before taskStore and therefore
// already constructed here.
ArchiveStoreFixture::ArchiveStoreFixture()
    : taskStore(std::make_shared<InterruptibleTaskStore>(folders.taskFile()))
{
    QDir().mkpath(caseRoot());
    QDir().mkpath(folders.stagingFolder());
}

QString ArchiveStoreFixture::caseFolder(int second) const
{
    return caseRoot() + QLatin1Char('/') + *makeTask(second).caseNumber + QStringLiteral("张三诉李四");
}

QString ArchiveStoreFixture::makeCaseFolder(int second) const
{
    const QString folder = caseFolder(second);
    EXPECT_TRUE(QDir().mkpath(folder));
    return folder;
}

QString ArchiveStoreFixture::taskStagingFolder(const QUuid &taskID) const
{
    return folders.stagingFolder() + QLatin1Char('/') + taskID.toString(QUuid::WithoutBraces).toLower();
}

QByteArray ArchiveStoreFixture::pdfBytes(const QString &name)
{
    // The name sits in a PDF comment line: "a.pdf" gives "%PDF-1.7", "% a.pdf", "%%EOF". Equal
    // names give equal bytes and digests, even in different tasks.
    return QByteArrayLiteral("%PDF-1.7\n% ") + name.toUtf8() + QByteArrayLiteral("\n%%EOF\n");
}

DeliveryTask ArchiveStoreFixture::downloadedTask(int second, const QStringList &names) const
{
    DeliveryTask task = makeTask(second, DeliveryTaskStatus::downloaded);
    for (const QString &name : names) {
        const QString path = taskStagingFolder(task.id) + QLatin1Char('/') + name;
        writeTestFile(path, pdfBytes(name));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The digest is taken from the intended bytes, not from the staged file, so a test that
        // alters the file afterwards gets a real mismatch.
        task.documents.append(DeliveryDocument{
            .id = QUuid::createUuid(), .name = name, .sha256 = sha256Hex(pdfBytes(name)), .localPath = path});
    }
    return task;
}

std::unique_ptr<DeliveryStore> ArchiveStoreFixture::makeStore(QList<DeliveryTask> tasks, bool loadPersistedTasks)
{
    ArchiveDirectoryAccessCalls calls = ArchiveDirectoryAccessCalls::live();
    // The lambda holds its own reference to the list, so it stays valid for as long as the service
    // keeps the callback.
    calls.openURL = [shown = shownFolders](const QString &folderPath) {
        shown->append(folderPath);
        return true;
    };
    DeliveryStoreServices services = folders.services();
    services.taskStore = taskStore;
    services.caseDocumentArchiver = std::make_shared<CaseDocumentArchiver>(folders.stagingFolder(), beforePlanning);
    services.archiveSourceResolver = std::make_shared<ArchiveSourceResolver>(folders.stagingFolder());
    services.archiveDirectoryAccess = std::make_shared<ArchiveDirectoryAccessService>(calls);
    if (messagesDataSource)
        services.messagesDataSource = messagesDataSource;
    if (auditStore)
        services.auditStore = auditStore;
    // This save goes through taskStore: it raises saveCount, uses up beforeNextSave, and throws
    // out of makeStore if failingSaves is set. Without tasks the file is left as it is, which
    // restartedStore depends on.
    if (loadPersistedTasks && !tasks.isEmpty())
        awaitTask(taskStore->save(tasks));
    return std::make_unique<DeliveryStore>(std::move(tasks), AppSafetySettings{}, std::move(services),
                                           loadPersistedTasks);
}

std::unique_ptr<DeliveryStore> ArchiveStoreFixture::restartedStore()
{
    auto store = makeStore({});
    awaitTask(store->prepareLocalServicesIfNeeded());
    return store;
}

void ArchiveStoreFixture::authorizeCaseRoot(DeliveryStore &store) const
{
    awaitTask(store.chooseCaseRoot(caseRoot(), true));
    // A failed ASSERT returns from this helper alone; the calling test continues unless it checks
    // HasFatalFailure.
    ASSERT_EQ(store.caseDirectoryConnectionState().kind, ServiceConnectionState::Kind::available)
        << store.caseDirectoryConnectionState().detail.toStdString();
}

QList<AuditEvent> ArchiveStoreFixture::auditEvents() const
{
    return awaitTask(JSONLAuditStore(folders.auditFile()).loadEvents());
}

QList<DeliveryTask> ArchiveStoreFixture::savedTasks() const
{
    // A separate store reads the file, so the result is what reached the disk, not what taskStore
    // or a delivery store holds in memory.
    return awaitTask(JSONDeliveryTaskStore(folders.taskFile()).loadTasks());
}

// A missing folder gives an empty map, just as an empty one does. The System filter makes Qt list
// links whose target is gone.
QMap<QString, QString> folderContents(const QString &folder)
{
    QMap<QString, QString> contents;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // Links are tested first because isDir follows them: a link to a folder would otherwise be
        // reported as "folder".
        if (entry.isSymLink())
            contents.insert(entry.fileName(), QStringLiteral("link"));
        else if (entry.isDir())
            contents.insert(entry.fileName(), QStringLiteral("folder"));
        else
            contents.insert(entry.fileName(), Sha256::hex(Sha256::ofFile(entry.filePath())));
    }
    return contents;
}
