#pragma once

#include <QString>

// The stable identity of a pasted court message: the same words give the same ID however their blanks
// and line breaks are laid out. Always negative, so it never equals a Messages row ID.
class PastedMessageIdentity
{
public:
    // Bytes 0 to 7 of the SHA-256 of the text's collapsed UTF-8 form, big-endian, with the top bit set.
    static qint64 messageID(const QString &text);
};
