/*
 * Turns typed search text into a query, picks the positions of the tasks that match it, and words
 * the heading and the empty state from that same query. No state is kept here, so a caller has to
 * hand one query() result to all the steps for them to agree.
 */
#include "ui/dashboard/RecentDeliveries.h"

#include "platform/core/TextRules.h"

namespace RecentDeliveries {

QString query(const QString &searchText)
{
    return TextRules::widthFolded(TextRules::trimmed(searchText));
}

bool matchesSearch(const DeliveryTask &task, const QString &query)
{
    if (task.caseNumber && TextRules::searchContains(*task.caseNumber, query))
        return true;
    if (task.courtName && TextRules::searchContains(*task.courtName, query))
        return true;
    for (const DeliveryDocument &document : task.documents) {
        if (TextRules::searchContains(document.name, query))
            return true;
    }
    return false;
}

QList<qsizetype> filteredPositions(const QList<DeliveryTask> &tasks, const QString &query)
{
    QList<qsizetype> positions;
    positions.reserve(tasks.size());
    for (qsizetype position = 0; position < tasks.size(); ++position) {
        // The empty query is tested first because matchesSearch() returns false for a task with no
        // case number, court or documents; with no search such a task must still be listed.
        if (query.isEmpty() || matchesSearch(tasks.at(position), query))
            positions.append(position);
    }
    return positions;
}

QString headingDetail(const QString &query, qsizetype rowCount)
{
    if (query.isEmpty())
        return QStringLiteral("按收到时间排序");
    return QStringLiteral("找到 ") + QString::number(rowCount) + QStringLiteral(" 项");
}

EmptyState emptyState(const QString &query)
{
    if (query.isEmpty())
        return {QStringLiteral("tray"), QStringLiteral("尚无送达事项"),
                QStringLiteral("点击“处理新收”检查上次成功处理后新到的 12368 短信。")};
    return {QStringLiteral("magnifyingglass"), QStringLiteral("没有匹配的送达事项"),
            QStringLiteral("可尝试输入完整案号或法院名称。")};
}

} // namespace RecentDeliveries
