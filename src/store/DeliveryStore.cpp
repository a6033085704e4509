/*
 * Assembles the store from the parts it is given, supplying defaults for absent services, and
 * holds the helpers for lookup, order, selection and announcing changes. Tasks live in one list
 * that is scanned by ID on each lookup, so an index holds only until the list next changes. A
 * change of selection sets the member first and then publishes, so views reading back see the new
 * value.
 */
#include "DeliveryStore.h"

#include "archive/ArchiveDirectoryAccessServicing.h"
#include "archive/ArchiveSourceResolving.h"
#include "archive/CaseDocumentArchiving.h"
#include "documents/CourtDocumentDownloadServicing.h"
#include "documents/StagedPDFMerging.h"
#include "hearing/CalendarPermissionServicing.h"
#include "hearing/CourtSummonsRecognizing.h"
#include "hearing/HearingCalendarServicing.h"
#include "intake/CourtMessageDataSource.h"
#include "model/CaseDirectoryBindingPersisting.h"
#include "model/DeliveryTaskPersisting.h"
#include "model/InMemoryCaseDirectoryBindingStore.h"
#include "model/JSONCaseDirectoryBindingStore.h"
#include "model/JSONDeliveryTaskStore.h"
#include "model/JSONLAuditStore.h"
#include "model/LocalStoreFiles.h"
#include "model/MessagesSyncCursorPersisting.h"

#include <algorithm>

DeliveryStore::DeliveryStore(QList<DeliveryTask> initialTasks, AppSafetySettings settings,
                             DeliveryStoreServices services, bool loadPersistedTasks, QObject *parent)
    : QObject(parent),
      m_tasks(std::move(initialTasks)),
      m_settings(std::move(settings)),
      m_services(std::move(services)),
      m_loadPersistedTasks(loadPersistedTasks)
{
    // Must come before the selection below, which takes the first task as the newest.
    sortNewestFirst(m_tasks);

    if (!m_services.messagesDataSource)
        m_services.messagesDataSource = defaultMessagesDataSource();
    if (!m_services.documentDownloader)
        m_services.documentDownloader = defaultDocumentDownloader();
    if (!m_services.messagePDFRenderer)
        m_services.messagePDFRenderer = defaultMessagePDFRenderer();
    if (!m_services.caseDocumentArchiver)
        m_services.caseDocumentArchiver = defaultCaseDocumentArchiver();
    if (!m_services.archiveSourceResolver)
        m_services.archiveSourceResolver = defaultArchiveSourceResolver();
    if (!m_services.localDataMaintenance)
        m_services.localDataMaintenance = defaultLocalDataMaintenance();
    // Every operation audits; the log lives where the live store keeps it.
    if (!m_services.auditStore)
        m_services.auditStore = std::make_shared<JSONLAuditStore>();

    // Confirmed case folders live beside the task file when there is one; otherwise only in memory.
    if (!m_services.caseDirectoryBindingStore) {
        // The cast of an absent task store gives null too, so a store without one also keeps its
        // bindings in memory.
        if (const auto *jsonTaskStore = dynamic_cast<const JSONDeliveryTaskStore *>(m_services.taskStore.get())) {
            const QString folder = LocalStoreFiles::folderOf(jsonTaskStore->fileURL());
            m_services.caseDirectoryBindingStore = std::make_shared<JSONCaseDirectoryBindingStore>(
                folder + QLatin1Char('/') + JSONCaseDirectoryBindingStore::fileName());
        } else {
            m_services.caseDirectoryBindingStore = std::make_shared<InMemoryCaseDirectoryBindingStore>();
        }
    }

    if (!m_tasks.isEmpty())
        m_selectedTaskID = m_tasks.first().id;

    // The lambda holds a plain pointer to the store, which suffices because the function is a
    // member and goes with it. It picks the overload without a stop token.
    m_processingDownloadStep = [this](QUuid taskID) { return download(taskID); };
}

DeliveryStore::~DeliveryStore()
{
    // Runs before any member is destroyed, so the indexing threads are asked to stop before
    // m_taskScope, the last member and thus the first to go, ends the coroutines. It only asks and
    // does not wait.
    m_indexingStop.request_stop();
}

std::optional<DeliveryTask> DeliveryStore::task(const QUuid &taskID) const
{
    const qsizetype index = indexOfTask(taskID);
    if (index < 0)
        return std::nullopt;
    // A copy, so the caller's task stays as it was when the list changes later.
    return m_tasks.at(index);
}

void DeliveryStore::setSelectedTaskID(std::optional<QUuid> taskID)
{
    // Choosing the selected task again announces nothing, so a view that sets the selection while
    // handling changed() does not loop. The ID is not checked against the list; task() gives
    // nothing for an unknown one.
    if (m_selectedTaskID == taskID)
        return;
    m_selectedTaskID = taskID;
    publish();
}

qsizetype DeliveryStore::indexOfTask(const QUuid &taskID) const
{
    const auto found = std::find_if(m_tasks.cbegin(), m_tasks.cend(),
                                    [&](const DeliveryTask &task) { return task.id == taskID; });
    return found == m_tasks.cend() ? -1 : std::distance(m_tasks.cbegin(), found);
}

void DeliveryStore::sortNewestFirst(QList<DeliveryTask> &tasks)
{
    // Stable, so tasks received at the same moment keep their order however often the list is
    // sorted. The comparison must stay strict: with >= two equal times would each precede the
    // other, which the sort does not allow.
    std::stable_sort(tasks.begin(), tasks.end(), [](const DeliveryTask &first, const DeliveryTask &second) {
        return first.receivedAt > second.receivedAt;
    });
}

void DeliveryStore::publish()
{
    // A refusal whose cause has passed goes for good: the same cause coming again later does not bring back
    // the sentence of a choice made before it.
    if (m_refusedMessagesChoice
        && messagesChoiceRefusal(m_refusedMessagesChoice->path) != m_refusedMessagesChoice->refusal)
        m_refusedMessagesChoice.reset();
    // Emitted after the reset above, because directly connected views read the state again during
    // this call and would otherwise still find the outdated refusal.
    Q_EMIT changed();
}
