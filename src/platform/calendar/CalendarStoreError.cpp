/*
 * Builds the message of a calendar error from its case and detail and passes it to ServiceError,
 * keeping both parts so that callers can test the case instead of the text.
 */
#include "CalendarStoreError.h"

// The base class is initialised before the members, so messageFor() reads the detail before
// m_detail moves it away.
CalendarStoreError::CalendarStoreError(Case errorCase, QString detail)
    : ServiceError(messageFor(errorCase, detail))
    , m_case(errorCase)
    , m_detail(std::move(detail))
{
}

QString CalendarStoreError::messageFor(Case errorCase, const QString &detail)
{
    switch (errorCase) {
    case Case::notSignedIn:
        return QStringLiteral("尚未连接日历账户。");
    case Case::credentialsRejected:
        return QStringLiteral("日历服务器拒绝了账户名或密码。");
    case Case::insecureServer:
        return QStringLiteral("日历服务器地址必须以 https:// 开头：%1").arg(detail);
    case Case::untrustedLocation:
        return QStringLiteral("日历服务器把请求指向了账户以外的地址，已拒绝：%1").arg(detail);
    case Case::unreachable:
        return QStringLiteral("无法连接日历服务器：%1").arg(detail);
    case Case::timedOut:
        // The sentence supplies the unit, so the detail is a bare number: "30" reads as 30 秒.
        return QStringLiteral("无法连接日历服务器：服务器未在 %1 秒内响应").arg(detail);
    case Case::serverRefused:
        return QStringLiteral("日历服务器拒绝了请求：%1").arg(detail);
    case Case::invalidResponse:
        return QStringLiteral("日历服务器的回应无法识别：%1").arg(detail);
    case Case::keyringUnavailable:
        return QStringLiteral("无法使用系统密钥环保存日历密码：%1").arg(detail);
    case Case::keyringReadFailed:
        return QStringLiteral("无法从系统密钥环读取日历密码：%1").arg(detail);
    case Case::keyringRemovalFailed:
        return QStringLiteral("无法从系统密钥环删除日历密码：%1").arg(detail);
    case Case::keyringLockedForRead:
        return QStringLiteral("系统密钥环已锁定，未能读取日历密码；请解锁密钥环后重试。");
    case Case::keyringLockedForRemoval:
        return QStringLiteral("系统密钥环已锁定，日历密码仍在其中，未能删除；请解锁密钥环后重试。");
    case Case::notFound:
        return QStringLiteral("日历服务器上找不到该项目：%1").arg(detail);
    }
    // Each enumerator returns above. A new one needs its own case, since reaching this point is
    // undefined behaviour.
    Q_UNREACHABLE();
}
