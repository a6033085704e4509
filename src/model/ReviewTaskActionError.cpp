/*
 * Maps each refused review action to the Chinese text its exception carries.
 */
#include "ReviewTaskActionError.h"

// The text is derived once, at construction, from the same case that errorCase() later returns.
ReviewTaskActionError::ReviewTaskActionError(Case errorCase)
    : ServiceError(messageFor(errorCase))
    , m_case(errorCase)
{
}

QString ReviewTaskActionError::messageFor(Case errorCase)
{
    switch (errorCase) {
    case Case::taskNotAvailable:
        return QStringLiteral("该事项已变化或不支持忽略，请刷新后重试。");
    case Case::manualReviewLocked:
        return QStringLiteral("该事项此前已明确锁定为人工处理，请先查看详情。");
    case Case::busy:
        return QStringLiteral("当前正在同步、下载、归档或扫描目录，请稍后再处理。");
    case Case::persistenceFailed:
        return QStringLiteral("重新匹配已经完成，但未能保存到本地任务库。");
    case Case::invalidPartyNames:
        return QStringLiteral("请输入完整的当事人姓名或单位名称，多个名称可用顿号分隔。");
    case Case::candidateNotAvailable:
        return QStringLiteral("所选案件已不在当前目录索引中，请重新扫描后再选择。");
    }
    // Reached only by a value outside the cases above, which is undefined behaviour in release
    // builds.
    Q_UNREACHABLE();
}
