/*
 * Builds the message of a failed system call from its name, its errno and, where there is one, the
 * path. The message goes to ServiceError, while the raw values stay in the object, so callers
 * decide by errorNumber() and not by the text, in which several errno values read alike.
 */
#include "FileSystemError.h"

#include <cerrno>
#include <cstring>

// The C library's words are English: the common causes read in Chinese, any other keeps its own text.
static QString reasonFor(int errorNumber)
{
    switch (errorNumber) {
    case ENOENT:
        return QStringLiteral("文件或文件夹不存在");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有访问权限");
    case EEXIST:
        return QStringLiteral("同名项目已存在");
    case ENOTDIR:
        return QStringLiteral("路径中的某一项不是文件夹");
    case EISDIR:
        return QStringLiteral("这是文件夹，不是文件");
    case ELOOP:
        return QStringLiteral("路径是符号链接");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘空间不足");
    case EROFS:
        return QStringLiteral("文件系统只读");
    case EXDEV:
        return QStringLiteral("不能跨文件系统移动");
    case EIO:
        return QStringLiteral("读写设备时出错");
    case ENAMETOOLONG:
        return QStringLiteral("名称过长");
    case EBUSY:
        return QStringLiteral("文件正被占用");
    case ENOTEMPTY:
        return QStringLiteral("文件夹不是空的");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("打开的文件过多");
    default:
        return QString::fromLocal8Bit(std::strerror(errorNumber));
    }
}

static QString describe(const QString &call, int errorNumber, const QString &path)
{
    const QString reason = reasonFor(errorNumber);
    // Calls made on a bare descriptor have no path to show. The texts go into one arg() call, so a
    // "%1" inside a path is not taken for a placeholder.
    if (path.isEmpty())
        return QStringLiteral("文件操作失败（%1）：%2").arg(call, reason);
    return QStringLiteral("文件操作失败（%1）：%2：%3").arg(call, reason, path);
}

// The base is built first, so describe() reads `call` and `path` before they are moved into the
// members.
FileSystemError::FileSystemError(QString call, int errorNumber, QString path)
    : ServiceError(describe(call, errorNumber, path))
    , m_call(std::move(call))
    , m_errorNumber(errorNumber)
    , m_path(std::move(path))
{
}
