/*
 * Opens documents through the PDF module's entry points; the object returned is the module's own
 * implementation, and null also covers a missing module.
 */
#include "PdfDocument.h"

#include "platform/pdf/PdfEntryPoints.h"
#include "platform/pdf/PdfModuleLoader.h"

std::unique_ptr<PdfDocument> PdfDocument::open(const QString &path)
{
    const PdfEntryPoints *module = PdfModuleLoader::shared();
    return module ? module->open(path) : nullptr;
}

std::unique_ptr<PdfDocument> PdfDocument::openData(const QByteArray &bytes)
{
    const PdfEntryPoints *module = PdfModuleLoader::shared();
    return module ? module->openData(bytes) : nullptr;
}
