/*
 * Builds merge errors that hold a case, its payload and a finished user message in Chinese. The
 * public constructor and the factories all lead to the private constructor, which has messageFor
 * compose the text for ServiceError and then stores the parts that the accessors and the
 * comparison use.
 */
#include "StagedPDFMergeError.h"

StagedPDFMergeError::StagedPDFMergeError(Case errorCase)
    : StagedPDFMergeError(errorCase, 0, {}, {})
{
}

// The base is initialised first, so messageFor reads the name and the detail before they are moved
// into the members. Moving them any earlier would leave the message without them.
StagedPDFMergeError::StagedPDFMergeError(Case errorCase, int actual, QString documentName, QString detail)
    : ServiceError(messageFor(errorCase, actual, documentName, detail))
    , m_case(errorCase)
    , m_actual(actual)
    , m_documentName(std::move(documentName))
    , m_detail(std::move(detail))
{
}

StagedPDFMergeError StagedPDFMergeError::insufficientSourcePDFs(int actual)
{
    return StagedPDFMergeError(Case::insufficientSourcePDFs, actual, {}, {});
}

// The name appears in the text only for sourcePathMissing through sourceHashMismatch; with another
// case it is stored but not shown.
StagedPDFMergeError StagedPDFMergeError::forDocument(Case errorCase, QString documentName)
{
    return StagedPDFMergeError(errorCase, 0, std::move(documentName), {});
}

StagedPDFMergeError StagedPDFMergeError::storage(QString detail)
{
    return StagedPDFMergeError(Case::storage, 0, {}, std::move(detail));
}

QString StagedPDFMergeError::messageFor(Case errorCase, int actual, const QString &documentName, const QString &detail)
{
    switch (errorCase) {
    case Case::insufficientSourcePDFs:
        // With `actual` 1 the text says that one downloaded PDF is present and at least two are
        // needed.
        return QStringLiteral("当前只有 %1 份已下载 PDF，至少需要 2 份才能合并。").arg(actual);
    case Case::sourcePathMissing:
        return QStringLiteral("文书缺少暂存路径：") + documentName;
    case Case::sourceOutsideTaskStaging:
        return QStringLiteral("文书不在当前任务的下载暂存目录中：") + documentName;
    case Case::sourceMissing:
        return QStringLiteral("暂存文书不存在：") + documentName;
    case Case::unsafeSource:
        return QStringLiteral("暂存文书不是安全的普通文件：") + documentName;
    case Case::sourceIsNotPDF:
        return QStringLiteral("暂存文书无法作为 PDF 读取：") + documentName;
    case Case::sourceTooLarge:
        return QStringLiteral("暂存文书超过 100 MB 安全上限：") + documentName;
    case Case::sourceHashMissing:
        return QStringLiteral("暂存文书缺少下载时的 SHA-256：") + documentName;
    case Case::sourceHashMismatch:
        return QStringLiteral("暂存文书与下载时的 SHA-256 不一致：") + documentName;
    case Case::storage:
        return QStringLiteral("合并结果暂存失败：") + detail;
    case Case::unsafeStagingRoot:
        return QStringLiteral("当前任务的下载暂存目录未通过安全校验。");
    case Case::batchTooLarge:
        return QStringLiteral("本次待合并 PDF 累计超过 500 MB 安全上限。");
    case Case::outputTooLarge:
        return QStringLiteral("合并结果超过 100 MB 安全上限，未写入暂存目录。");
    case Case::unsafeOutput:
        return QStringLiteral("合并结果的目标路径未通过安全校验。");
    case Case::writeFailed:
        return QStringLiteral("PDF 合并结果写入失败，原始文件均未改动。");
    case Case::outputVerificationFailed:
        return QStringLiteral("合并结果未通过页数或哈希回读校验，原始文件均未改动。");
    }
    // The switch has no default label, so a new case needs its own branch above: running into this
    // point is undefined behaviour.
    Q_UNREACHABLE();
}
