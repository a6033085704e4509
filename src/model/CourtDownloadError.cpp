/*
 * Builds the download error from a case plus an optional detail or HTTP status, and composes the
 * user's message once, at construction. The public constructor and the status factory both end in
 * the private three-argument constructor. The case, detail and status are also kept as fields, so
 * callers need not parse the text.
 */
#include "CourtDownloadError.h"

// Passes 0 as the status, which stands for no HTTP status.
CourtDownloadError::CourtDownloadError(Case errorCase, QString detail)
    : CourtDownloadError(errorCase, std::move(detail), 0)
{
}

// The base class is initialised before the members, so the message is composed while `detail` is
// still intact; only then is it moved into the field.
CourtDownloadError::CourtDownloadError(Case errorCase, QString detail, int statusCode)
    : ServiceError(messageFor(errorCase, detail, statusCode))
    , m_case(errorCase)
    , m_detail(std::move(detail))
    , m_statusCode(statusCode)
{
}

CourtDownloadError CourtDownloadError::httpStatus(int statusCode)
{
    // A status of 404 gives a message ending in "HTTP 状态码为 404。", with an empty detail.
    return CourtDownloadError(Case::httpStatus, {}, statusCode);
}

QString CourtDownloadError::messageFor(Case errorCase, const QString &detail, int statusCode)
{
    switch (errorCase) {
    case Case::httpStatus:
        return QStringLiteral("法院文书下载失败，HTTP 状态码为 %1。").arg(statusCode);
    case Case::network:
        return QStringLiteral("法院文书网络请求失败：") + detail;
    case Case::storage:
        return QStringLiteral("法院文书暂存失败：") + detail;
    case Case::invalidSourceURL:
        return QStringLiteral("原始送达链接无效，已停止下载。");
    case Case::untrustedSourceURL:
        return QStringLiteral("原始链接不属于受信任的法院送达域名，已停止下载。");
    case Case::untrustedDocumentURL:
        return QStringLiteral("页面返回的文书地址不属于受信任的法院 OSS 域名，已停止下载。");
    case Case::invalidManifest:
        return QStringLiteral("法院页面返回的文书清单格式无法识别。");
    case Case::emptyManifest:
        // The waiting time here, like the size limits below, is fixed text, so a changed limit
        // needs its wording changed by hand.
        return QStringLiteral("已等待法院页面最多60秒，但暂未收到 PDF 清单。可点击“重新安全下载”；应用会再次等待并自动扫描页面。");
    case Case::incompleteManifest:
        return QStringLiteral("已等待法院页面60秒，页面仍在列出文书，未能取得完整的 PDF 清单。可点击“重新安全下载”；应用会再次等待并自动扫描页面。");
    case Case::unsafeFilename:
        return QStringLiteral("法院页面返回了不安全或非 PDF 的文件名。");
    case Case::responseTooLarge:
        return QStringLiteral("法院文书超过 100 MB 安全上限，已停止保存。");
    case Case::batchTooLarge:
        return QStringLiteral("本次法院文书累计超过 500 MB 安全上限，已停止下载。");
    case Case::invalidPDF:
        return QStringLiteral("下载内容未通过 PDF 文件校验，已停止保存。");
    case Case::unsafeStorageTarget:
        return QStringLiteral("暂存目录或目标文件存在不安全的符号链接，已停止写入。");
    case Case::taskNotFound:
        return QStringLiteral("未找到对应的送达任务。");
    case Case::taskNotReady:
        return QStringLiteral("该任务缺少可用的法院送达链接或正文型送达内容，不能生成文书。");
    case Case::taskLockedForReview:
        return QStringLiteral("该任务已由用户锁定为人工处理，不能自动下载。");
    case Case::alreadyRunning:
        return QStringLiteral("该任务正在下载，请勿重复操作。");
    case Case::anotherDownloadRunning:
        return QStringLiteral("正在处理另一项法院送达，本任务尚未开始。可稍后重试。");
    case Case::cancelled:
        return QStringLiteral("本次下载已取消，任务保持可重试，未写入案件目录。");
    }
    Q_UNREACHABLE();
}
