/*
 * Scans archived cases again for court summonses and sums up what happened to their hearings. It
 * first secures full calendar access, then checks that the store is idle, then handles the cases
 * one after another. Each case goes through recognition, which also writes to the calendar, and
 * the task's records are read back afterwards to classify each summons. Progress is published
 * before each case, and a message is left on each exit once the scan has begun its checks.
 */
#include "store/DeliveryStore.h"

#include "platform/core/TextRules.h"

#include <QSet>

namespace {

// A document counts only if its path is present and not blank. The same count selects the cases
// and feeds the summary, so a selected case adds at least one document.
int localDocumentCount(const DeliveryTask &task)
{
    int count = 0;
    for (const DeliveryDocument &document : task.documents) {
        if (document.localPath && !TextRules::isBlank(*document.localPath))
            ++count;
    }
    return count;
}

QSet<QUuid> successfulSummonsIDs(const DeliveryTask &task)
{
    QSet<QUuid> identifiers;
    for (const HearingCalendarRecord &record : task.hearingCalendarRecords.value_or(QList<HearingCalendarRecord>())) {
        if (isSuccessful(record.status))
            identifiers.insert(record.summonsID);
    }
    return identifiers;
}

// Counts one recognised summons by the last record it has now.
void countSummons(ArchivedSummonsScanSummary &summary, const CourtSummonsInformation &summons,
                  const QList<HearingCalendarRecord> &records, const QSet<QUuid> &priorSuccesses)
{
    // The search does not stop at the first match, so the last record of a summons decides.
    const HearingCalendarRecord *last = nullptr;
    for (const HearingCalendarRecord &record : records) {
        if (record.summonsID == summons.id)
            last = &record;
    }
    // A recognised summons without a record has no proof of a calendar entry and counts as failed.
    if (!last) {
        ++summary.failedCount;
        return;
    }
    // Must precede the switch: a record created in an earlier run still reads as created and would
    // otherwise be counted as a new event.
    if (priorSuccesses.contains(last->summonsID) && isSuccessful(last->status)) {
        ++summary.retainedSuccessCount;
        return;
    }
    switch (last->status) {
    case HearingCalendarWriteStatus::created:
        ++summary.createdEventCount;
        return;
    case HearingCalendarWriteStatus::alreadyExists:
        ++summary.existingEventCount;
        return;
    case HearingCalendarWriteStatus::needsReview:
        ++summary.reviewRequiredCount;
        return;
    case HearingCalendarWriteStatus::permissionRequired:
    case HearingCalendarWriteStatus::calendarUnavailable:
    case HearingCalendarWriteStatus::failed:
        ++summary.failedCount;
        return;
    }
}

} // namespace

// The first matching reason wins, so the order decides which text is shown when several activities
// overlap. Nullopt means the scan may start.
std::optional<QString> DeliveryStore::archivedSummonsScanBlockReason() const
{
    if (m_isScanningArchivedSummons)
        return QStringLiteral("已归档传票正在扫描。");
    if (m_activeArchiveTaskID)
        return QStringLiteral("正在归档送达文书；完成后可扫描已归档传票。");
    if (m_activeDownloadTaskID)
        return QStringLiteral("正在下载法院文书；完成后可扫描已归档传票。");
    if (m_isProcessingDeliveries || m_syncState.kind == DeliverySyncState::Kind::syncing)
        return QStringLiteral("正在同步或处理 12368 送达；完成后可扫描已归档传票。");
    if (m_caseDirectoryConnectionState.kind == ServiceConnectionState::Kind::checking)
        return QStringLiteral("案件目录正在重新索引；完成后可扫描已归档传票。");
    if (m_isManagingLocalData)
        return QStringLiteral("正在维护本地数据；完成后可扫描已归档传票。");
    return std::nullopt;
}

QString DeliveryStore::archivedSummonsScanAuthorizationText(CalendarAuthorizationStatus status,
                                                            const std::optional<QString> &blockReason)
{
    switch (status) {
    case CalendarAuthorizationStatus::notDetermined:
        return QStringLiteral("尚未授予日历完全访问；点击后会请求授权。");
    case CalendarAuthorizationStatus::denied:
        return QStringLiteral("日历访问已被拒绝；请先在日历账户中重新允许。");
    case CalendarAuthorizationStatus::fullAccess:
        return blockReason.value_or(QStringLiteral("需要先授予日历完全访问，才能扫描历史传票并写入或查重日程。"));
    case CalendarAuthorizationStatus::writeOnly:
        return QStringLiteral("当前仅允许写入，无法查重；请先授予日历完全访问。");
    // Leaves the switch for the text at the end, which also gives the function a return value for
    // a status outside the enumeration.
    case CalendarAuthorizationStatus::restricted:
        break;
    }
    return QStringLiteral("日历账户限制了日历访问；请检查账户权限或隐私设置。");
}

QCoro::Task<> DeliveryStore::scanArchivedSummonses(std::stop_token stopToken)
{
    if (m_isScanningArchivedSummons)
        co_return;
    // Cleared and published before the first await, so the previous result is not shown while the
    // permission prompt is open.
    m_archivedSummonsScanMessage.reset();
    m_lastArchivedSummonsScanSummary.reset();
    publish();

    if (calendarAuthorizationStatus() != CalendarAuthorizationStatus::fullAccess) {
        co_await whileAlive(requestCalendarAccess());
    }
    if (calendarAuthorizationStatus() != CalendarAuthorizationStatus::fullAccess) {
        m_archivedSummonsScanMessage =
            archivedSummonsScanAuthorizationText(calendarAuthorizationStatus(), archivedSummonsScanBlockReason());
        publish();
        co_return;
    }
    // Checked after the permission request, because other work may have started while the
    // coroutine was suspended.
    if (const std::optional<QString> reason = archivedSummonsScanBlockReason()) {
        m_archivedSummonsScanMessage = reason;
        publish();
        co_return;
    }

    QList<DeliveryTask> cases;
    for (const DeliveryTask &task : completedTasks()) {
        if (localDocumentCount(task) > 0)
            cases.append(task);
    }
    if (cases.isEmpty()) {
        m_archivedSummonsScanMessage = QStringLiteral("没有找到带本地文书路径的已归档案件。");
        publish();
        co_return;
    }

    // No co_await lies between the block check and this line, so the coroutine does not suspend
    // before it marks the scan as running.
    m_isScanningArchivedSummons = true;
    ArchivedSummonsScanSummary summary{.scannedCaseCount = int(cases.size())};
    // Ends the scan at both the stop and the normal exit. Callers set the message first, so a
    // single publish shows the message together with the cleared progress.
    const auto finish = [this] {
        m_isScanningArchivedSummons = false;
        m_archivedSummonsScanProgress.reset();
        publish();
    };
    for (qsizetype caseIndex = 0; caseIndex < cases.size(); ++caseIndex) {
        const DeliveryTask snapshot = cases.at(caseIndex);
        // Stopping takes effect between cases, so a case under way is finished first. A stop seen
        // at index 2 reports 2 completed cases, and no summary is stored.
        if (stopToken.stop_requested()) {
            m_archivedSummonsScanMessage = QStringLiteral("已停止扫描；已完成 %1 个案件。").arg(caseIndex);
            finish();
            co_return;
        }
        m_archivedSummonsScanProgress = ArchivedSummonsScanProgress{
            .completedCaseCount = int(caseIndex),
            .totalCaseCount = int(cases.size()),
            .currentCaseNumber = snapshot.caseNumber.value_or(QStringLiteral("未识别案号")),
        };
        publish();
        summary.scannedDocumentCount += localDocumentCount(snapshot);
        // Taken before recognition, which may add successes; afterwards old and new ones could not
        // be told apart.
        const QSet<QUuid> priorSuccesses = successfulSummonsIDs(snapshot);

        QCoro::Task<QList<CourtSummonsInformation>> recognition = recognizeSummons(snapshot.id);
        const QList<CourtSummonsInformation> summonses = co_await whileAlive(recognition);
        summary.recognizedSummonsCount += int(summonses.size());

        // Fetched again because the snapshot predates the records just written. If the task is
        // gone, the list is empty and its summonses count as failed.
        const std::optional<DeliveryTask> current = task(snapshot.id);
        const QList<HearingCalendarRecord> records =
            current ? current->hearingCalendarRecords.value_or(QList<HearingCalendarRecord>())
                    : QList<HearingCalendarRecord>();
        for (const CourtSummonsInformation &summons : summonses)
            countSummons(summary, summons, records, priorSuccesses);
    }

    m_lastArchivedSummonsScanSummary = summary;
    m_archivedSummonsScanMessage = summary.message();
    finish();
}
