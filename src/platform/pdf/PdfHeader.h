#pragma once

#include <QByteArray>
#include <QtGlobal>

// What every reader takes for a PDF: the five bytes "%PDF-" lying wholly within the file's first 1024
// bytes, so the header may start at offset 0 to 1019. PDF readers allow leading bytes before the header,
// and the downloader files such documents, so no reader may refuse one the others accept.
class PdfHeader
{
public:
    // How many leading bytes a reader needs to read for the check.
    static constexpr qsizetype searchedByteCount = 1024;

    // The file's leading bytes (more than `searchedByteCount` may be given; they are not looked at).
    static bool isFoundIn(const QByteArray &leadingBytes);
    // The same for the file open on `descriptor`, read from its start. Throws FileSystemError.
    static bool isFoundAtStartOf(int descriptor);
};
