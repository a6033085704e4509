#include "FileSystemError.h"

#include <cstring>

static QString describe(const QString &call, int errorNumber, const QString &path)
{
    const QString reason = QString::fromLocal8Bit(std::strerror(errorNumber));
    if (path.isEmpty())
        return QStringLiteral("文件操作失败（%1）：%2").arg(call, reason);
    return QStringLiteral("文件操作失败（%1）：%2：%3").arg(call, reason, path);
}

FileSystemError::FileSystemError(QString call, int errorNumber, QString path)
    : ServiceError(describe(call, errorNumber, path))
    , m_call(std::move(call))
    , m_errorNumber(errorNumber)
    , m_path(std::move(path))
{
}
