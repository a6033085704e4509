/*
 * Turns each refusal into a fixed Chinese message, handed to the base class at construction, while
 * the case is kept for code that must tell refusals apart.
 */
#include "CorrectiveRearchiveError.h"

CorrectiveRearchiveError::CorrectiveRearchiveError(Case errorCase)
    : ServiceError(messageFor(errorCase))
    , m_case(errorCase)
{
}

QString CorrectiveRearchiveError::messageFor(Case errorCase)
{
    switch (errorCase) {
    case Case::taskNotAvailable:
        return QStringLiteral("该事项已变化或不再是已归档案件，请刷新后重试。");
    case Case::busy:
        return QStringLiteral("当前正在同步、下载、归档或扫描目录，请稍后再重新归档。");
    case Case::pendingAudit:
        return QStringLiteral("上次归档的本地审计尚未补写完成；请先补写审计记录，再重新选择目录。");
    case Case::directoryNotAvailable:
        return QStringLiteral("所选文件夹不存在、不是目录或无法访问；请重新选择正确的案件目录。");
    case Case::sameDirectory:
        return QStringLiteral("所选文件夹就是当前归档目录，无需重复归档。");
    case Case::taskChanged:
        return QStringLiteral("归档过程中该事项已发生变化；新目录中的本次新建文件已回滚，请刷新后重试。");
    }
    // The switch has no default, so a new case needs its own message; falling through to here is
    // undefined behaviour.
    Q_UNREACHABLE();
}
