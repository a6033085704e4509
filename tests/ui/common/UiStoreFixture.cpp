#include "UiStoreFixture.h"

#include "intake/SQLiteMessagesDataSource.h"
#include "model/JSONDeliveryTaskStore.h"
#include "model/JSONLAuditStore.h"
#include "model/JSONMessagesSyncCursorStore.h"

#include <QSettings>
#include <QUrl>

namespace {

DeliveryTask makeTask(int minute, DeliveryTaskStatus status, const QString &caseNumber)
{
    return DeliveryTask{.id = QUuid::createUuid(),
                        .messageID = 1000 + minute,
                        .receivedAt = QDateTime(QDate(2024, 5, 6), QTime(9, minute), QTimeZone::utc()),
                        .sender = QStringLiteral("12368"),
                        .courtName = QStringLiteral("北京市朝阳区人民法院"),
                        .caseNumber = caseNumber,
                        .partyNames = QStringList{QStringLiteral("张三"), QStringLiteral("北京某某科技有限公司")},
                        .originalURL = QStringLiteral("https://zxfw.court.gov.cn/zxfw/#/pagesAjkj/app/wssd/index"
                                                      "?qdbh=0123456789abcdef0123456789ABCDEF"),
                        .status = status};
}

} // namespace

UiStoreFixture::UiStoreFixture()
{
    QList<DeliveryTask> tasks;
    const auto add = [&tasks](QUuid &id, DeliveryTask task) {
        id = task.id;
        tasks.append(std::move(task));
    };
    add(m_tasks.pendingReviewNoMatch, [] {
        DeliveryTask task = makeTask(1, DeliveryTaskStatus::pendingReview, QStringLiteral("（2024）京0105民初101号"));
        task.reviewReason = QStringLiteral("未找到匹配的案件目录");
        return task;
    }());
    add(m_tasks.pendingReviewParties, [] {
        DeliveryTask task = makeTask(2, DeliveryTaskStatus::pendingReview, QStringLiteral("（2024）京0105民初102号"));
        task.partyNames.reset();
        task.reviewReason = QStringLiteral("短信未列出当事人");
        return task;
    }());
    add(m_tasks.pendingReviewPasted, [] {
        DeliveryTask task = makeTask(3, DeliveryTaskStatus::pendingReview, QStringLiteral("（2024）京0105民初103号"));
        task.messageID = -3;
        task.source = DeliveryTaskSource::pastedText;
        task.reviewReason = QStringLiteral("粘贴的短信待补充案件目录");
        return task;
    }());
    add(m_tasks.readyToDownload, makeTask(4, DeliveryTaskStatus::readyToDownload,
                                          QStringLiteral("（2024）京0105民初104号")));
    add(m_tasks.downloadFailed, makeTask(5, DeliveryTaskStatus::readyToDownload,
                                         QStringLiteral("（2024）京0105民初105号")));
    add(m_tasks.downloaded, makeTask(6, DeliveryTaskStatus::downloaded, QStringLiteral("（2024）京0105民初106号")));
    add(m_tasks.archiveFailed, makeTask(7, DeliveryTaskStatus::downloaded, QStringLiteral("（2024）京0105民初107号")));
    add(m_tasks.completed, makeTask(8, DeliveryTaskStatus::completed, QStringLiteral("（2024）京0105民初108号")));
    add(m_tasks.completedWithHearing, makeTask(9, DeliveryTaskStatus::completed,
                                               QStringLiteral("（2024）京0105民初109号")));
    add(m_tasks.preliminarilyIgnored, [] {
        DeliveryTask task = makeTask(10, DeliveryTaskStatus::ignored, QStringLiteral("（2024）京0105民初110号"));
        task.originalURL.reset();
        return task;
    }());
    add(m_tasks.finallyIgnored, [] {
        DeliveryTask task = makeTask(11, DeliveryTaskStatus::ignored, QStringLiteral("（2024）京0105民初111号"));
        task.finalIgnoredAt = QDateTime(QDate(2024, 5, 7), QTime(10, 0), QTimeZone::utc());
        return task;
    }());

    const QString data = dataFolder();
    const auto defaults = std::make_shared<QSettings>(folder() + QStringLiteral("/defaults.ini"), QSettings::IniFormat);
    DeliveryStoreServices services{
        .messagesDataSource = std::make_shared<SQLiteMessagesDataSource>(
            QUrl::fromLocalFile(folder() + QStringLiteral("/chat.db"))),
        .caseDirectoryIndexer = DeliveryStore::defaultCaseDirectoryIndexer(),
        .bookmarkStore = CaseRootBookmarkStore{.defaults = defaults},
        .auditStore = std::make_shared<JSONLAuditStore>(data + QStringLiteral("/audit-events-v1.jsonl")),
        .taskStore = std::make_shared<JSONDeliveryTaskStore>(data + QStringLiteral("/delivery-tasks-v1.json")),
        .messagesCursorStore =
            std::make_shared<JSONMessagesSyncCursorStore>(data + QStringLiteral("/messages-sync-cursor-v1.json")),
        .localDataMaintenance = LocalDataMaintenanceService(data, data + QStringLiteral("/DownloadStaging")),
    };
    m_store = std::make_unique<DeliveryStore>(std::move(tasks), AppSafetySettings{}, std::move(services), false);
}

UiStoreFixture::~UiStoreFixture() = default;

QString UiStoreFixture::caseRoot() const
{
    return folder() + QStringLiteral("/案件");
}

QString UiStoreFixture::dataFolder() const
{
    return folder() + QStringLiteral("/泰萨伦");
}
