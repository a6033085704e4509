#pragma once

#include "StoreTestSupport.h"

#include "common/TestSupport.h"

#include "archive/CaseDocumentArchiver.h"
#include "model/DeliveryTaskPersisting.h"
#include "model/JSONDeliveryTaskStore.h"
#include "model/JSONLAuditStore.h"

#include <QByteArray>
#include <QMap>
#include <QStringList>

#include <functional>
#include <memory>

// The real task file, except that a test can make the next saves fail, act as the next save starts, or make
// each save go on only on a later turn of the event loop, so that its caller is surely still waiting for it once
// the call returns.
class InterruptibleTaskStore final : public DeliveryTaskPersisting
{
public:
    explicit InterruptibleTaskStore(QString fileURL) : m_store(std::move(fileURL)) {}

    QCoro::Task<QList<DeliveryTask>> loadTasks() override { return m_store.loadTasks(); }
    QCoro::Task<> save(QList<DeliveryTask> tasks) override;

    int failingSaves = 0;
    int saveCount = 0;
    bool answersLater = false;
    // Called once, as the next save starts.
    std::function<void()> beforeNextSave {};

private:
    JSONDeliveryTaskStore m_store;
};

// A store over real folders: the data folder with its staging root, a case root "案件" with one folder
// per case, the real archiver and source resolver, and the archive-folder access service whose only
// stand-in is the file manager: folders it is asked to show are recorded, not opened.
class ArchiveStoreFixture
{
public:
    ArchiveStoreFixture();

    QString caseRoot() const { return folders.root() + QStringLiteral("/案件"); }
    // The folder named after the case of makeTask(second).
    QString caseFolder(int second) const;
    QString makeCaseFolder(int second) const;
    QString taskStagingFolder(const QUuid &taskID) const;

    // A downloaded task with one staged PDF per name, the bytes differing by name.
    DeliveryTask downloadedTask(int second, const QStringList &names) const;
    static QByteArray pdfBytes(const QString &name);

    std::unique_ptr<DeliveryStore> makeStore(QList<DeliveryTask> tasks, bool loadPersistedTasks = true);
    // A store as a restart builds it: tasks from the file, failures restored from the audit log.
    std::unique_ptr<DeliveryStore> restartedStore();
    // Chooses the case root, indexes it and fails the test when that did not work.
    void authorizeCaseRoot(DeliveryStore &store) const;

    QList<AuditEvent> auditEvents() const;
    QList<DeliveryTask> savedTasks() const;

    StoreFolders folders;
    std::shared_ptr<InterruptibleTaskStore> taskStore;
    std::shared_ptr<QStringList> shownFolders = std::make_shared<QStringList>();
    // Called by the archiver of stores made afterwards, on its own thread, before each document.
    CaseDocumentArchiver::PlanningCallback beforePlanning {};
    // The Messages database the stores made afterwards read, when set.
    std::shared_ptr<CourtMessageDataSource> messagesDataSource {};
    // The audit log the stores made afterwards write, when set.
    std::shared_ptr<JSONLAuditStore> auditStore {};
};

// Every entry of a folder (not below it): a regular file's digest, "link" or "folder".
QMap<QString, QString> folderContents(const QString &folder);
