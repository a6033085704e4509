/*
 * Holds the wording of the permission sheet and the rule for when it closes by itself. The failure
 * note takes its path from the same content as the sheet, so the two cannot disagree. The closing
 * rule is a pure function: the caller keeps the flag and passes it back in with each new
 * connection state.
 */
#include "PermissionGuidanceContent.h"

#include <QDir>

PermissionGuidanceContent permissionGuidanceContent(DataConnectionGuidance guidance,
                                                    const QString &messagesDatabasePath)
{
    switch (guidance) {
    // The database path plays no part in this case.
    case DataConnectionGuidance::calendar:
        return {
            .symbol = QStringLiteral("calendar.badge.exclamationmark"),
            .title = QStringLiteral("连接开庭日历"),
            .explanation = QStringLiteral("日历需要完全访问，才能在后续创建日程前检查重复项。授权本身不会创建或修改任何日程。"),
            .steps = {QStringLiteral("首次连接请先返回本页点击“连接日历”；应用必须先发起账户授权，才会弹出日历账户窗口。"),
                      QStringLiteral("在日历账户窗口中填写 CalDAV 服务器、账户和应用专用密码，确认即允许完全访问。授权本身不会创建日程。"),
                      QStringLiteral("如曾拒绝授权，点击下方“重新连接日历”。"),
                      QStringLiteral("在再次弹出的日历账户窗口中为“泰萨伦”确认账户，返回后再次连接。")},
            .manualPath = QStringLiteral("设置 → 数据连接 → 开庭日历 → 连接日历"),
            .openButtonTitle = QStringLiteral("重新连接日历"),
        };
    case DataConnectionGuidance::messages:
        return {
            .symbol = QStringLiteral("message.badge.fill"),
            .title = QStringLiteral("授权读取 12368 短信"),
            .explanation = QStringLiteral("“选择数据库文件”只授权读取您选定的 Messages 数据库（从 Mac 复制的 chat.db 或 iPhone "
                                          "备份中的 sms.db）；本应用自身只以只读方式查询 Messages 中收到的 12368 必要字段。"),
            .steps = {QStringLiteral("点击下方“选择数据库文件”。"),
                      QStringLiteral("在文件选择窗口中选中 chat.db 或 sms.db，确认当前用户可以读取，交由“泰萨伦”只读使用。"),
                      QStringLiteral("选择后应用会自动检查；之后也可随时点击“检查访问”。")},
            .manualPath = QStringLiteral("文件管理器 → ") + QDir::toNativeSeparators(messagesDatabasePath),
            .openButtonTitle = QStringLiteral("选择数据库文件"),
        };
    }
    // Both enumerators return above; a new one needs its own case, as reaching this point is
    // undefined behaviour.
    Q_UNREACHABLE();
}

QString navigationFailureNote(DataConnectionGuidance guidance, const QString &messagesDatabasePath)
{
    return QStringLiteral("未能自动打开，请手动前往：")
           + permissionGuidanceContent(guidance, messagesDatabasePath).manualPath;
}

GuidanceWatch guidanceWatch(bool sawUnavailable, ServiceConnectionState::Kind now)
{
    const bool available = now == ServiceConnectionState::Kind::available;
    // The flag only ever goes from false to true. Not seen and available gives false, false: the
    // sheet stays. Not seen and unavailable gives true, false. Seen and then available gives true,
    // true: the sheet closes.
    return {.sawUnavailable = sawUnavailable || !available, .closes = sawUnavailable && available};
}
