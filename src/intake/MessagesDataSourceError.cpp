/*
 * Builds the error for a failed read of the Messages database, turning the case and its detail
 * into the user's sentence for ServiceError and keeping both for callers to inspect.
 */
#include "MessagesDataSourceError.h"

// The base class is initialised first, so messageFor reads detail before it is moved into
// m_detail.
MessagesDataSourceError::MessagesDataSourceError(Case errorCase, QString detail)
    : ServiceError(messageFor(errorCase, detail)), m_case(errorCase), m_detail(std::move(detail))
{
}

QString MessagesDataSourceError::messageFor(Case errorCase, const QString &detail)
{
    switch (errorCase) {
    case Case::permissionDenied:
        return QStringLiteral("无法只读访问 Messages 数据库。请确认当前用户对该文件有读取权限后重试：") + detail;
    case Case::databaseMissing:
        return QStringLiteral("未找到 Messages 数据库：") + detail;
    case Case::openFailed:
        return QStringLiteral("Messages 数据库打开失败：") + detail;
    case Case::schemaUnsupported:
        return QStringLiteral("当前 Messages 数据库结构暂不支持：") + detail;
    case Case::queryFailed:
        return QStringLiteral("12368 短信查询失败：") + detail;
    case Case::invalidLimit:
        return QStringLiteral("读取数量必须在 1 到 500 之间");
    case Case::notAnswering:
        return QStringLiteral("Messages 数据库尚未响应：上次停止的读取仍未返回，请稍后重试");
    case Case::readPending:
        return QStringLiteral("Messages 数据库尚未响应：上一次读取仍未返回，请稍后重试");
    }
    Q_UNREACHABLE();
}
