/*
 * Builds the error's one Chinese sentence from the failure reason and the set-aside path, and
 * keeps both parts readable on their own.
 */
#include "DeliveryTaskStoreError.h"

// The base class is initialised first, so messageFor reads both strings before they are moved into
// the members.
DeliveryTaskStoreError::DeliveryTaskStoreError(Case errorCase, QString reason, QString setAsidePath)
    : ServiceError(messageFor(errorCase, reason, setAsidePath))
    , m_case(errorCase)
    , m_reason(std::move(reason))
    , m_setAsidePath(std::move(setAsidePath))
{
}

QString DeliveryTaskStoreError::messageFor(Case errorCase, const QString &reason, const QString &setAsidePath)
{
    switch (errorCase) {
    case Case::unreadableFileSetAside:
        return QStringLiteral("%1；无法读取的任务文件已另存为“%2”，其中的记录不会被覆盖。").arg(reason, setAsidePath);
    }
    Q_UNREACHABLE();
}
