/*
 * Gives each archiver error its user message and its failure category. The constructor fixes the
 * message once from the case and payload, while the category is worked out on request from the
 * case alone. Both switches list every case without a default, so a new case needs a decision in
 * each.
 */
#include "CaseDocumentArchiveError.h"

// The base class is initialised first, so messageFor reads the payload before it is moved into
// m_payload.
CaseDocumentArchiveError::CaseDocumentArchiveError(Case errorCase, QString payload)
    : ServiceError(messageFor(errorCase, payload))
    , m_case(errorCase)
    , m_payload(std::move(payload))
{
}

// The payload goes straight after the colon: sourceMissing with "a.pdf" gives "暂存文书不存在：a.pdf". An
// empty payload leaves the message ending in the colon.
QString CaseDocumentArchiveError::messageFor(Case errorCase, const QString &payload)
{
    switch (errorCase) {
    case Case::sourcePathMissing:
        return QStringLiteral("文书缺少暂存路径：") + payload;
    case Case::sourceOutsideTaskStaging:
        return QStringLiteral("文书不在本任务的下载暂存目录中：") + payload;
    case Case::sourceMissing:
        return QStringLiteral("暂存文书不存在：") + payload;
    case Case::unsafeSource:
        return QStringLiteral("暂存文书或任务目录是符号链接，已停止归档：") + payload;
    case Case::sourceIsNotRegularFile:
        return QStringLiteral("暂存文书不是普通文件：") + payload;
    case Case::sourceIsNotPDF:
        return QStringLiteral("暂存文书未通过 PDF 校验：") + payload;
    // The limit is written into the text rather than taken from a constant, so the wording has to
    // follow any change of the limit.
    case Case::sourceTooLarge:
        return QStringLiteral("暂存文书超过 100 MB 安全上限：") + payload;
    case Case::sourceHashMissing:
        return QStringLiteral("暂存文书缺少下载时的 SHA-256：") + payload;
    case Case::sourceHashMismatch:
        return QStringLiteral("暂存文书与下载时的 SHA-256 不一致：") + payload;
    case Case::unsafeFilename:
        return QStringLiteral("文书文件名不安全：") + payload;
    case Case::destinationBecameOccupied:
        return QStringLiteral("归档过程中目标文件已出现，未执行覆盖：") + payload;
    case Case::copyVerificationFailed:
        return QStringLiteral("归档副本未通过 SHA-256 回读校验：") + payload;
    case Case::rollbackFailed:
        return QStringLiteral("归档中止后无法安全回滚本次新建文件：") + payload;
    // From here on the message ignores the payload, though payload() still returns whatever was
    // passed in.
    case Case::emptyDocumentList:
        return QStringLiteral("没有可归档的文书。");
    case Case::unsafeStagingRoot:
        return QStringLiteral("下载暂存目录不存在或不是安全的普通目录。");
    case Case::targetMissing:
        return QStringLiteral("已匹配案件目录不存在。");
    case Case::targetIsNotDirectory:
        return QStringLiteral("已匹配案件路径不是目录。");
    case Case::unsafeTarget:
        return QStringLiteral("授权案件根目录、目标案件目录或目标文件未通过安全校验。");
    }
    Q_UNREACHABLE();
}

// Needs no error object, only the case. The category `unknown` is not returned for any case here.
CaseArchiveFailureCategory CaseDocumentArchiveError::failureCategory(Case errorCase)
{
    switch (errorCase) {
    case Case::sourcePathMissing:
    case Case::sourceOutsideTaskStaging:
    case Case::sourceMissing:
    case Case::unsafeSource:
    case Case::sourceIsNotRegularFile:
    case Case::sourceIsNotPDF:
    case Case::sourceTooLarge:
    case Case::sourceHashMissing:
    case Case::sourceHashMismatch:
    case Case::unsafeFilename:
    // A failed rollback, an empty document list and an unsafe staging root share the source
    // category, which is not one of the retryable ones.
    case Case::rollbackFailed:
    case Case::emptyDocumentList:
    case Case::unsafeStagingRoot:
        return CaseArchiveFailureCategory::sourceSafety;
    // These describe conditions that may differ on another run, such as a target file that
    // appeared midway, and fall in a retryable category.
    case Case::destinationBecameOccupied:
    case Case::copyVerificationFailed:
    case Case::targetMissing:
        return CaseArchiveFailureCategory::transient;
    case Case::targetIsNotDirectory:
    case Case::unsafeTarget:
        return CaseArchiveFailureCategory::targetSafety;
    }
    Q_UNREACHABLE();
}
