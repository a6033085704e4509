/*
 * Turns each refusal of the import into the Chinese text handed to ServiceError.
 */
#include "PastedMessageImportError.h"

// The base is built before m_case is set, so messageFor() is static and takes the case as an
// argument.
PastedMessageImportError::PastedMessageImportError(Case errorCase)
    : ServiceError(messageFor(errorCase))
    , m_case(errorCase)
{
}

QString PastedMessageImportError::messageFor(Case errorCase)
{
    // Without a default, a new case needs its own return here.
    switch (errorCase) {
    case Case::emptyText:
        return QStringLiteral("请先粘贴完整的 12368 短信。");
    case Case::busy:
        return QStringLiteral("当前正在同步、下载或归档，请完成后再导入短信。");
    case Case::persistenceFailed:
        return QStringLiteral("短信解析完成，但未能保存到本地收件箱。");
    case Case::reviewTaskNotAvailable:
        return QStringLiteral("该异常事项已变化或不可补充，请刷新后重试。");
    case Case::noNewInformation:
        return QStringLiteral("没有从短信中识别到可用于补充的法院、案号、当事人或送达链接。");
    case Case::duplicateDelivery:
        return QStringLiteral("该送达链接已存在于另一事项中，请查看已有事项。");
    }
    Q_UNREACHABLE();
}
