#include "DocumentFilingError.h"

DocumentFilingError::DocumentFilingError(Case errorCase)
    : ServiceError(messageFor(errorCase))
    , m_case(errorCase)
{
}

QString DocumentFilingError::messageFor(Case errorCase)
{
    // The generic wording of an error without a description of its own: the type and the case's number.
    switch (errorCase) {
    case Case::incomingFileMissing:
        return QStringLiteral("未能完成操作。（DocumentFilingError 错误 0。）");
    case Case::targetIsDirectory:
        return QStringLiteral("未能完成操作。（DocumentFilingError 错误 1。）");
    }
    Q_UNREACHABLE();
}
