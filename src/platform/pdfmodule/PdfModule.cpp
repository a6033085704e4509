// The PDF module: poppler and qpdf behind the entry points PdfModuleLoader loads on first use, built into
// the module alone.

#include "platform/pdf/PdfEntryPoints.h"
#include "platform/pdfmodule/PopplerPdfDocument.h"
#include "platform/pdfmodule/QpdfCreationStamp.h"
#include "platform/pdfmodule/QpdfPageMerger.h"

namespace {
std::unique_ptr<PdfPageMerging> createPageMerger()
{
    return std::make_unique<QpdfPageMerger>();
}
}

extern "C" Q_DECL_EXPORT const PdfEntryPoints *tessarunePdfEntryPoints()
{
    static const PdfEntryPoints entryPoints{.open = PopplerPdfDocument::open,
                                            .openData = PopplerPdfDocument::openData,
                                            .createPageMerger = createPageMerger,
                                            .applyCreationStamp = QpdfCreationStamp::apply};
    return &entryPoints;
}
