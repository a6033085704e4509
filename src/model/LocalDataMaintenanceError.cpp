/*
 * Gives each refusal its Chinese message for the base class and keeps the case itself, by which
 * two errors are compared.
 */
#include "LocalDataMaintenanceError.h"

LocalDataMaintenanceError::LocalDataMaintenanceError(Case errorCase)
    : ServiceError(messageFor(errorCase)), m_case(errorCase)
{
}

QString LocalDataMaintenanceError::messageFor(Case errorCase)
{
    switch (errorCase) {
    case Case::unsafeApplicationSupportRoot:
        return QStringLiteral("本地数据目录未通过安全校验，未执行清理。");
    case Case::unsafeStagingDirectory:
        return QStringLiteral("暂存目录包含异常路径，未执行清理。");
    }
    // A new case needs its message above: reaching this point is undefined behaviour.
    Q_UNREACHABLE();
}
