/*
 * Builds the Chinese message for each way an indexing run can fail, adding the path where one
 * helps.
 */
#include "CaseDirectoryIndexError.h"

// The base is initialised before the members, so the message reads the path before it is moved
// away.
CaseDirectoryIndexError::CaseDirectoryIndexError(Case errorCase, QString path)
    : ServiceError(messageFor(errorCase, path)), m_case(errorCase), m_path(std::move(path))
{
}

QString CaseDirectoryIndexError::messageFor(Case errorCase, const QString &path)
{
    switch (errorCase) {
    case Case::permissionDenied:
        return QStringLiteral("没有读取案件目录的权限：") + path;
    case Case::enumerationFailed:
        return QStringLiteral("案件目录索引中断：") + path;
    case Case::rootDoesNotExist:
        return QStringLiteral("选择的案件根目录不存在");
    case Case::rootIsNotDirectory:
        return QStringLiteral("选择的位置不是文件夹");
    case Case::stopped:
        return QStringLiteral("案件目录索引已停止");
    }
    Q_UNREACHABLE();
}
