/*
 * Spells a path from its root down by recursion: index 3, then key id, gives [3].id.
 */
#include "JsonPath.h"

QString JsonPath::text() const
{
    if (!m_parent)
        return m_text;
    const QString parent = m_parent->text();
    if (m_index >= 0)
        return parent + QStringLiteral("[%1]").arg(m_index);
    return parent.isEmpty() ? m_key.toString() : parent + QLatin1Char('.') + m_key.toString();
}
