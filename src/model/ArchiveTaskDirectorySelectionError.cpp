/*
 * Turns each refusal into a fixed message that is passed to the base class, while the case itself
 * is kept for callers to branch on.
 */
#include "ArchiveTaskDirectorySelectionError.h"

ArchiveTaskDirectorySelectionError::ArchiveTaskDirectorySelectionError(Case errorCase)
    : ServiceError(messageFor(errorCase))
    , m_case(errorCase)
{
}

QString ArchiveTaskDirectorySelectionError::messageFor(Case errorCase)
{
    switch (errorCase) {
    case Case::taskNotAvailable:
        return QStringLiteral("该待归档事项已变化，请刷新后重试。");
    case Case::busy:
        return QStringLiteral("当前正在同步、下载、归档或扫描目录，请稍后再选择。");
    case Case::directoryNotAvailable:
        return QStringLiteral("所选文件夹不存在、不是目录或无法访问；请重新选择本案目录。");
    case Case::persistenceFailed:
        return QStringLiteral("已选择本案目录，但未能保存到本地收件箱。");
    }
    // Reaching this point is undefined behaviour, so every enumerator needs a return above.
    Q_UNREACHABLE();
}
