/*
 * Tests the conditions in turn and gives the first one that fails as a sentence to show, without
 * starting the engine.
 */
#include "WebEngineAvailability.h"

#include <QFileInfo>
#include <QLibraryInfo>

#include <unistd.h>

namespace WebEngineAvailability {

std::optional<QString> unavailableReason()
{
    const QString helper = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/QtWebEngineProcess");
    if (!QFileInfo(helper).isExecutable())
        return QStringLiteral("未找到网页内核组件 QtWebEngineProcess，无法打开法院送达页面");
    // An unset and an empty variable count alike; with another value root passes.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        return QStringLiteral("以 root 身份运行时网页内核拒绝启动，请以普通用户运行");
    return std::nullopt;
}

} // namespace WebEngineAvailability
