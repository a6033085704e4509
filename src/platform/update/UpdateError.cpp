/*
 * Turns an error case and its detail into the sentence the user reads, fixed once at construction.
 * The sentence goes to ServiceError, while the case and the bare detail stay on the object for
 * callers that branch or compare.
 */
#include "UpdateError.h"

// The base is initialised before the members, so messageFor reads the detail before the move takes
// it.
UpdateError::UpdateError(Case errorCase, QString detail)
    : ServiceError(messageFor(errorCase, detail)), m_case(errorCase), m_detail(std::move(detail))
{
}

QString UpdateError::messageFor(Case errorCase, const QString &detail)
{
    switch (errorCase) {
    // Only sentences that end in a colon append the detail; the others drop it.
    case Case::network:
        return QStringLiteral("无法连接更新服务器：") + detail;
    case Case::redirected:
        return QStringLiteral("更新地址被重定向到其他主机，已拒绝：") + detail;
    case Case::feedTooLarge:
        return QStringLiteral("版本信息超出大小限制，已拒绝。");
    case Case::feedMalformed:
        return QStringLiteral("版本信息格式无效：") + detail;
    case Case::feedUnsigned:
        return QStringLiteral("版本信息没有签名，已拒绝。");
    case Case::feedSignatureInvalid:
        return QStringLiteral("版本信息签名校验失败，已拒绝。");
    case Case::packageTooLarge:
        return QStringLiteral("安装包超出大小限制，已停止下载。");
    case Case::packageSizeMismatch:
        return QStringLiteral("安装包大小与版本信息不符，已删除。");
    case Case::packageSignatureInvalid:
        return QStringLiteral("安装包签名校验失败，已删除。");
    case Case::storage:
        return QStringLiteral("无法保存安装包：") + detail;
    case Case::installerUnavailable:
        return QStringLiteral("未能打开系统安装程序：") + detail;
    }
    Q_UNREACHABLE();
}
