#pragma once

#include "documents/CourtDocumentDownloadServicing.h"
#include "store/DeliveryStore.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A store on the real services and files in a private folder, with a case root the test fills with
// case folders. `restartedStore()` reads everything back as the next launch would.
class ReviewStoreFolders
{
public:
    ReviewStoreFolders();

    QString root() const { return m_folder.path(); }
    QString dataFolder() const { return root() + QStringLiteral("/泰萨伦"); }
    QString caseRoot() const { return root() + QStringLiteral("/案件"); }
    // Creates a case folder under the case root; gives its path.
    QString addCaseFolder(const QString &name) const;

    // `downloader` replaces the court downloader, so no test reaches a court site.
    std::unique_ptr<DeliveryStore> makeStore(QList<DeliveryTask> tasks,
                                             std::shared_ptr<CourtDocumentDownloadServicing> downloader = {}) const;
    // A store on the same files after a restart, its start-up preparation done.
    std::unique_ptr<DeliveryStore> restartedStore() const;

private:
    QTemporaryDir m_folder;
};

// A court downloader that records each link it is asked for and fails as an unreachable site would.
class RecordingDownloader final : public CourtDocumentDownloadServicing
{
public:
    QCoro::Task<CourtDocumentDownloadResult> downloadDocuments(QString deliveryLink, QUuid taskID) override;

    QList<QUuid> requestedTaskIDs;
};

// A task received at the given minute of 2024-05-06 09:00 UTC, from "12368", without a link.
DeliveryTask reviewTask(int minute, DeliveryTaskStatus status = DeliveryTaskStatus::pendingReview);
QString courtLink();
