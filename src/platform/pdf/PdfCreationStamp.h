#pragma once

#include <QByteArray>
#include <QDateTime>

#include <optional>

// Gives a drawn PDF a creation date of the caller's choosing and a document ID derived from its
// content, so that drawing the same thing again gives the same bytes. qpdf in the PDF module (see
// PdfModuleLoader) rewrites it.
class PdfCreationStamp
{
public:
    // The PDF rewritten with exactly this creation date (whole seconds, UTC); nothing when it cannot be
    // read or written, or the PDF module is missing.
    static std::optional<QByteArray> apply(const QByteArray &pdf, const QDateTime &creationDate);
};
