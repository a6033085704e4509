/*
 * Turns plain values about connections, running work and the build into the words, flags and text
 * blocks of the settings screen. The functions keep no state of their own and touch no widget.
 * SettingsView's refresh() feeds the row functions with values read from the store and writes the
 * results into its widgets; the diagnostics and version texts and the guide sections are put
 * together from values passed in by the caller.
 */
#include "SettingsContent.h"

#include "ui/services/AppVersionInfo.h"

#include <QDir>

// Needing permission and having failed share the caution tint and differ only in the word. The two
// kinds without a result yet carry no tint.
ConnectionBadge connectionBadge(ServiceConnectionState::Kind kind)
{
    switch (kind) {
    case ServiceConnectionState::Kind::available:
        return {QStringLiteral("可用"), AppPalette::positive};
    case ServiceConnectionState::Kind::permissionRequired:
        return {QStringLiteral("需授权"), AppPalette::caution};
    case ServiceConnectionState::Kind::failed:
        return {QStringLiteral("异常"), AppPalette::caution};
    case ServiceConnectionState::Kind::notChecked:
        return {QStringLiteral("未检查"), std::nullopt};
    case ServiceConnectionState::Kind::checking:
        return {QStringLiteral("检查中"), std::nullopt};
    }
    // Every case above returns, and without a default label a compiler can warn when a kind is
    // added and has no badge.
    Q_UNREACHABLE();
}

QString connectionDetail(const ServiceConnectionState &state, const QString &fallbackDetail,
                         const std::optional<ChosenLocation> &chosen,
                         const std::optional<CaseRootIndexingProgress> &progress)
{
    QString detail;
    switch (state.kind) {
    case ServiceConnectionState::Kind::available:
    case ServiceConnectionState::Kind::permissionRequired:
    case ServiceConnectionState::Kind::failed:
        detail = state.detail;
        break;
    case ServiceConnectionState::Kind::checking:
        // Progress wins over the row's fixed text: 12 read of 40 gives "已读 12 / 40 份文书".
        detail = progress ? QStringLiteral("已读 %1 / %2 份文书").arg(progress->readCount).arg(progress->totalCount)
                          : fallbackDetail;
        break;
    case ServiceConnectionState::Kind::notChecked:
        detail = fallbackDetail;
        break;
    }
    // An empty path counts as nothing chosen, so a caller can pass the label without testing the
    // path first.
    if (!chosen || chosen->path.isEmpty())
        return detail;
    return detail + QLatin1Char('\n') + chosen->label + QStringLiteral("：") + QDir::toNativeSeparators(chosen->path);
}

// The title matches what the click does: SettingsView::authorizeMessages() shows the guidance in
// this one state and runs a check in the others.
QString messagesButtonTitle(ServiceConnectionState::Kind kind)
{
    return kind == ServiceConnectionState::Kind::permissionRequired ? QStringLiteral("查看授权")
                                                                    : QStringLiteral("检查访问");
}

QString calendarButtonTitle(ServiceConnectionState::Kind kind)
{
    return kind == ServiceConnectionState::Kind::permissionRequired ? QStringLiteral("查看授权")
                                                                    : QStringLiteral("连接日历");
}

CalendarAccountActions calendarAccountActions(bool hasAccount)
{
    return {.showsRecheck = hasAccount, .showsSignOut = hasAccount};
}

// A single running job is enough to refuse. Of the sync kinds only syncing blocks the choice.
bool canChooseCaseRoot(const CaseRootInput &input)
{
    return !input.hasActiveArchive && !input.hasActiveDownload && !input.isProcessing
           && input.syncKind != DeliverySyncState::Kind::syncing && !input.isPreparingLocalServices;
}

ServiceConnectionState downloaderState(const std::optional<QString> &unavailableReason)
{
    // The test is whether a reason is present, not what it says: an empty reason still means
    // failed.
    if (unavailableReason)
        return ServiceConnectionState::failed(*unavailableReason);
    return ServiceConnectionState::available(QStringLiteral("原生隔离下载内核已就绪"));
}

// The view's message hides the store's for as long as it is set, so SettingsView copies the
// store's message over its own after a cleanup or a reset.
std::optional<QString> localDataMessageLine(const std::optional<QString> &viewMessage,
                                            const std::optional<QString> &storeMessage)
{
    return viewMessage ? viewMessage : storeMessage;
}

// The last line promises that no case number, party, path or message text is included, so no such
// value may be added to the input.
QString diagnosticsText(const DiagnosticsInput &input)
{
    return QStringList{
        QStringLiteral("泰萨伦 v") + AppVersionInfo::shortVersion(input.info) + QStringLiteral(" · build ")
            + AppVersionInfo::buildNumber(input.info),
        QStringLiteral("发布通道：") + input.edition,
        QStringLiteral("系统：") + input.system,
        QStringLiteral("架构：") + input.architecture,
        QStringLiteral("说明：此诊断摘要不包含案号、当事人、文件路径或短信内容。"),
    }
        .join(QLatin1Char('\n'));
}

QString identityVersionText(const std::optional<QVariantMap> &info)
{
    return QStringLiteral("v") + AppVersionInfo::shortVersion(info) + QStringLiteral(" · build ")
           + AppVersionInfo::buildNumber(info);
}

QList<InvitationGuideSection> invitationGuideSections(const InvitationGuideInput &input)
{
    // The sentence on network use must fit the build: with a feed it names the reading of version
    // information, without one it says that no update check takes place.
    const QString network =
        input.updateFeedConfigured
            ? QStringLiteral("网络仅用于访问法院送达页面、法院文书地址、您连接的日历账户服务器，以及在启用自动检查或手动检查时读取官网版本信息；传票识别在本机完成。")
            : QStringLiteral("网络仅用于访问法院送达页面、法院文书地址和您连接的日历账户服务器；本版本未配置官网更新源，不会检查更新；传票识别在本机完成。");
    // The data folder is put in by a single arg() call, so a percent sign in the path is not taken
    // for another placeholder.
    return {
        {QStringLiteral("产品身份"), QStringLiteral("checkmark.seal"),
         {QStringLiteral("本软件是独立开发的本地效率工具，不隶属于人民法院、12368或任何法院信息系统。"),
          QStringLiteral("软件用于辅助整理法院电子送达，不提供法律意见，也不替代对短信、文书和开庭信息的人工核对。")}},
        {QStringLiteral("本机数据"), QStringLiteral("lock.macwindow"),
         {QStringLiteral("只有主动点击处理按钮时，才只读查询您选定的 Messages 数据库中来自12368的必要字段；普通短信正文按明确行号临时读取、解析，不写入任务库。"),
          QStringLiteral("主动粘贴或补充导入的原文会在本机任务库保留；正文型送达仅在生成 PDF 前暂存正文，成功生成后清除该暂存字段。"),
          QStringLiteral("案号、当事人匹配结果、法院签名链接、下载文书及最小审计记录均保存在本机数据文件夹（%1），不上传到开发者服务器。")
              .arg(input.dataFolder),
          network,
          QStringLiteral("软件更新不启用设备画像，不上传案号、当事人、短信、文件路径、文书或任务库。")}},
        {QStringLiteral("需要的授权"), QStringLiteral("hand.raised.fill"),
         {QStringLiteral("Messages 数据库：由您选择从 Mac 复制的 chat.db 或 iPhone 备份中的 sms.db；本应用只用它只读查询收到的 12368 短信必要字段。无法提供该文件时，可改用“粘贴短信”。"),
          QStringLiteral("案件目录：由您自行选择，应用只在唯一匹配或明确选定后写入已校验PDF。"),
          QStringLiteral("日历：仅在识别到明确开庭日期和时间后，写入您连接的日历账户（iCloud 或其他 CalDAV 服务器）的“开庭”日历；密码只保存在系统密钥环中。")}},
        {QStringLiteral("撤回授权与清理"), QStringLiteral("rectangle.portrait.and.arrow.right"),
         {QStringLiteral("可在设置页清理已归档恢复副本，或清除全部本机使用记录；两项操作均不会删除案件目录中的归档文书和系统日历，但清理恢复副本后不能再自动重新归档。"),
          QStringLiteral("可随时在设置页“开庭日历”中退出日历账户（同时从系统密钥环删除密码），或删除所选的 Messages 数据库副本；反馈问题时请勿发送真实短信、签名链接或未脱敏文书。")}},
    };
}
