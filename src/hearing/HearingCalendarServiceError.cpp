/*
 * Builds the user-facing message for each way a calendar write can fail, and keeps the case and
 * detail beside it for callers that need to tell failures apart.
 */
#include "HearingCalendarServiceError.h"

// The base is initialised before the members, so messageFor reads the detail before it is moved
// into m_detail.
HearingCalendarServiceError::HearingCalendarServiceError(Case errorCase, QString detail, const QString &accountName)
    : ServiceError(messageFor(errorCase, detail, accountName))
    , m_case(errorCase)
    , m_detail(std::move(detail))
{
}

QString HearingCalendarServiceError::messageFor(Case errorCase, const QString &detail, const QString &accountName)
{
    switch (errorCase) {
    case Case::calendarCreationFailed:
        // The account name is filled in before the detail is appended, so a "%1" inside the detail
        // stays as it is.
        return QStringLiteral("无法在 %1 中新建“开庭”日历：").arg(accountName) + detail;
    case Case::saveFailed:
        return QStringLiteral("开庭日程保存失败：") + detail;
    case Case::verificationFailed:
        return QStringLiteral("开庭日程回读校验未通过：") + detail;
    case Case::permissionRequired:
        return QStringLiteral("需要授予日历完全访问，才能查重并自动添加开庭日程。");
    case Case::iCloudAccountUnavailable:
        // One arg() call replaces both occurrences of %1.
        return QStringLiteral("未找到可用于新建“开庭”日历的 %1 日历账户；请先登录 %1 并开启日历同步。").arg(accountName);
    case Case::invalidHearingInformation:
        return QStringLiteral("传票缺少明确案号或开庭日期时间，未写入日历。");
    case Case::readBackFailed:
        return QStringLiteral("开庭日程保存后无法回读，未确认写入完成。");
    }
    Q_UNREACHABLE();
}
