#include "PdfHeader.h"

bool PdfHeader::isFoundIn(const QByteArray &leadingBytes)
{
    return leadingBytes.left(searchedByteCount).contains("%PDF-");
}
