/*
 * Pairs each failure case with the fixed sentence that its exception carries.
 */
#include "ArchiveDirectoryAccessError.h"

// The base is built before m_case is set, so the text comes from the parameter through a static
// function.
ArchiveDirectoryAccessError::ArchiveDirectoryAccessError(Case errorCase)
    : ServiceError(messageFor(errorCase))
    , m_case(errorCase)
{
}

QString ArchiveDirectoryAccessError::messageFor(Case errorCase)
{
    switch (errorCase) {
    case Case::taskNotAvailable:
        return QStringLiteral("该事项已变化或不再是已归档记录，请刷新后重试。");
    case Case::operationInProgress:
        return QStringLiteral("正在处理其他本地任务，完成后再查看归档目录。");
    case Case::invalidRecordedPath:
        return QStringLiteral("当前归档目录记录无效，无法交给文件管理器打开。");
    case Case::directoryUnavailable:
        return QStringLiteral("当前归档目录已不存在、不是文件夹或暂时无法访问。");
    case Case::symbolicLinkNotAllowed:
        return QStringLiteral("当前归档目录是符号链接，未通过安全校验，未交给文件管理器打开。");
    case Case::authorizationRequired:
        return QStringLiteral("当前归档目录的访问授权已失效，请重新授权同一目录后查看。");
    case Case::bookmarkMismatch:
        return QStringLiteral("保存的目录授权与当前归档记录不一致，请重新授权同一目录后查看。");
    case Case::selectedDirectoryMismatch:
        return QStringLiteral("所选文件夹不是当前记录的归档目录；如需改到其他目录，请使用“重新选择目录并归档”。");
    case Case::finderOpenFailed:
        return QStringLiteral("文件管理器未能打开当前归档目录，请稍后重试。");
    case Case::persistenceFailed:
        return QStringLiteral("目录授权已取得，但未能保存到本地任务库，请稍后重试。");
    }
    // Every enumerator returns above. With no default label, compilers can warn when a new case
    // has no message; running into this line would be undefined behaviour.
    Q_UNREACHABLE();
}
