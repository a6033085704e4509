#pragma once

#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPageMerging.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

// What the PDF module (poppler, qpdf and the libraries they link) gives the program; see PdfModuleLoader.
// Each call answers as the PdfDocument, PdfPageMerger or PdfCreationStamp call of the same name says.
struct PdfEntryPoints {
    std::unique_ptr<PdfDocument> (*open)(const QString &path);
    std::unique_ptr<PdfDocument> (*openData)(const QByteArray &bytes);
    std::unique_ptr<PdfPageMerging> (*createPageMerger)();
    std::optional<QByteArray> (*applyCreationStamp)(const QByteArray &pdf, const QDateTime &creationDate);
};
