/*
 * Composes the message for a stored record that cannot be read, from the kind of failure, the
 * place in the JSON and, for corrupted data, an optional ready-made description.
 */
#include "DecodingError.h"

DecodingError::DecodingError(Case errorCase, QString codingPath, QString description)
    : ServiceError(messageFor(errorCase, codingPath, description))
    , m_case(errorCase)
    , m_codingPath(std::move(codingPath))
{
}

QString DecodingError::messageFor(Case errorCase, const QString &codingPath, const QString &description)
{
    // An empty path means the top-level value, shown as "（根）".
    const QString path = codingPath.isEmpty() ? QStringLiteral("（根）") : codingPath;
    switch (errorCase) {
    case Case::dataCorrupted:
        return description.isEmpty() ? QStringLiteral("数据已损坏：%1").arg(path) : description;
    case Case::keyNotFound:
        return QStringLiteral("缺少必需字段：%1").arg(path);
    case Case::typeMismatch:
        return QStringLiteral("字段类型不符：%1").arg(path);
    }
    Q_UNREACHABLE();
}
