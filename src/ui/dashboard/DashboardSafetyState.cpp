/*
 * Translates connection states into the text, symbol and colour of the safety rows. The row
 * builder chooses the wording for a connection that has not been checked yet, and the conversion
 * uses that wording in this one case. Nothing is stored, so the rows follow the input given.
 */
#include "ui/dashboard/DashboardSafetyState.h"

DashboardSafetyState DashboardSafetyState::from(const ServiceConnectionState &state, const QString &notCheckedDetail)
{
    using Kind = ServiceConnectionState::Kind;
    switch (state.kind) {
    case Kind::available:
        return {state.detail, QStringLiteral("checkmark.circle.fill"), AppPalette::positive};
    case Kind::permissionRequired:
        return {state.detail, QStringLiteral("exclamationmark.circle.fill"), AppPalette::brand};
    case Kind::failed:
        return {state.detail, QStringLiteral("xmark.circle.fill"), AppPalette::negative};
    case Kind::checking:
        // A detail carried by the state is not shown while a check runs.
        return {QStringLiteral("正在检查"), QStringLiteral("arrow.triangle.2.circlepath"), AppPalette::brand};
    case Kind::notChecked:
        // The caller's text is used because this state alone does not tell whether access was
        // granted.
        return {notCheckedDetail, QStringLiteral("minus.circle"), AppPalette::informational};
    }
    Q_UNREACHABLE();
}

QList<DashboardSafetyRow> dashboardSafetyRows(const DashboardSafetyInput &input)
{
    const QString needsAuthorization = QStringLiteral("需要授权");
    // For messages either the setting or a readable database file counts as authorisation; the
    // case directory goes by its setting alone. The audit row needs no authorisation, so its text
    // is fixed.
    return {
        {QStringLiteral("12368 短信"),
         DashboardSafetyState::from(input.messages, input.settings.messagesAccessEnabled || input.messagesDatabaseReadable
                                                        ? QStringLiteral("已授权，等待检查")
                                                        : needsAuthorization)},
        {QStringLiteral("案件目录"),
         DashboardSafetyState::from(input.caseDirectory, input.settings.caseDirectoryAccessEnabled
                                                             ? QStringLiteral("已授权，等待索引")
                                                             : needsAuthorization)},
        {QStringLiteral("本地审计"), DashboardSafetyState::from(input.audit, QStringLiteral("等待检查"))},
    };
}
