/*
 * Hashes the whitespace-collapsed text and packs the first eight digest bytes into a 64-bit number
 * whose sign bit is forced on.
 */
#include "PastedMessageIdentity.h"

#include "platform/core/TextRules.h"
#include "platform/files/Sha256.h"

qint64 PastedMessageIdentity::messageID(const QString &text)
{
    const QByteArray digest = Sha256::ofBytes(TextRules::collapsedWhitespace(text).toUtf8());
    quint64 value = 0;
    for (int index = 0; index < 8; ++index)
        value = (value << 8) | quint8(digest.at(index));
    value |= quint64(1) << 63;
    return qint64(value);
}
