/*
 * Builds the user-facing message for each way of failing to resolve an archive source. Every
 * construction path ends in the private four-argument constructor, which has messageFor compose
 * the text and then stores the case, name and counts for callers that need more than the message.
 */
#include "ArchiveSourceResolutionError.h"

ArchiveSourceResolutionError::ArchiveSourceResolutionError(Case errorCase, QString documentName)
    : ArchiveSourceResolutionError(errorCase, std::move(documentName), 0, 0)
{
}

// The base class is initialised first, so messageFor reads documentName before it is moved into
// the member; it is static because no member exists yet at that point.
ArchiveSourceResolutionError::ArchiveSourceResolutionError(Case errorCase, QString documentName, int expected,
                                                           int actual)
    : ServiceError(messageFor(errorCase, documentName, expected, actual))
    , m_case(errorCase)
    , m_documentName(std::move(documentName))
    , m_expected(expected)
    , m_actual(actual)
{
}

// The way for outside code to supply real counts, since the public constructor sets both to zero.
// With 3 and 2 the message reads "应为 3 份，实际 2 份".
ArchiveSourceResolutionError ArchiveSourceResolutionError::sourceCountMismatch(int expected, int actual)
{
    return ArchiveSourceResolutionError(Case::sourceCountMismatch, {}, expected, actual);
}

QString ArchiveSourceResolutionError::messageFor(Case errorCase, const QString &documentName, int expected, int actual)
{
    // There is no default branch, so compilers can warn when a new case lacks a message.
    switch (errorCase) {
    case Case::invalidExpectedFilename:
        return QStringLiteral("归档文书名称不安全：") + documentName;
    case Case::invalidExpectedHash:
        return QStringLiteral("归档文书缺少有效的 SHA-256：") + documentName;
    case Case::sourcePathMissing:
        return QStringLiteral("暂存文书缺少本地路径：") + documentName;
    case Case::sourceOutsideTaskStaging:
        return QStringLiteral("暂存文书不在该事项的专属暂存目录中：") + documentName;
    case Case::sourceMissing:
        return QStringLiteral("暂存文书不存在：") + documentName;
    case Case::unsafeSource:
        return QStringLiteral("暂存文书名称或路径未通过安全校验：") + documentName;
    case Case::sourceIsNotRegularFile:
        return QStringLiteral("暂存项目不是普通文件：") + documentName;
    case Case::sourceIsNotPDF:
        return QStringLiteral("暂存文书未通过 PDF 校验：") + documentName;
    case Case::sourceTooLarge:
        // The limit is fixed text, not computed, so it must be edited by hand if the enforced
        // limit changes.
        return QStringLiteral("暂存文书超过 100 MB 安全上限：") + documentName;
    case Case::invalidSourceHash:
        return QStringLiteral("暂存文书缺少有效的持久化 SHA-256：") + documentName;
    case Case::sourceHashMismatch:
        return QStringLiteral("暂存文书与持久化 SHA-256 不一致：") + documentName;
    case Case::sourceCountMismatch:
        return QStringLiteral("暂存文书数量与归档记录不一致（应为 ") + QString::number(expected)
            + QStringLiteral(" 份，实际 ") + QString::number(actual) + QStringLiteral(" 份）。");
    case Case::sourceNotFound:
        return QStringLiteral("未找到与归档记录哈希一致的暂存文书：") + documentName;
    case Case::ambiguousSource:
        return QStringLiteral("存在多份同哈希暂存文书，无法唯一确认来源：") + documentName;
    // From here on the messages ignore documentName, even if one was passed.
    case Case::taskIsNotArchived:
        return QStringLiteral("只有已归档事项可以重新选择目录归档。");
    case Case::emptyExpectedDocuments:
        return QStringLiteral("该已归档事项没有可核验的归档文书记录。");
    case Case::unsafeStagingRoot:
        return QStringLiteral("应用暂存根目录不存在、不是普通目录或包含符号链接。");
    case Case::taskStagingDirectoryMissing:
        return QStringLiteral("该事项的已归档暂存副本已被清理或不存在，不能安全重新归档。");
    case Case::unsafeTaskStagingDirectory:
        return QStringLiteral("该事项的暂存目录未通过安全校验。");
    case Case::stagingDirectoryUnreadable:
        return QStringLiteral("无法读取该事项的暂存目录。");
    }
    Q_UNREACHABLE();
}
