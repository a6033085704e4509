/*
 * Looks for the PDF marker in a bounded stretch of leading bytes.
 */
#include "PdfHeader.h"

#include "platform/files/PosixFiles.h"

bool PdfHeader::isFoundIn(const QByteArray &leadingBytes)
{
    return leadingBytes.left(searchedByteCount).contains("%PDF-");
}

bool PdfHeader::isFoundAtStartOf(int descriptor)
{
    QByteArray header(searchedByteCount, Qt::Uninitialized);
    // A shorter file fills only part of the buffer; the uninitialised rest must not be searched.
    header.truncate(PosixFiles::readAt(descriptor, header.data(), header.size(), 0));
    return isFoundIn(header);
}
