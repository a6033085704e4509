/*
 * Passes the stamping to the PDF module; a missing module and a failed rewrite both come back as
 * nullopt.
 */
#include "PdfCreationStamp.h"

#include "platform/pdf/PdfEntryPoints.h"
#include "platform/pdf/PdfModuleLoader.h"

std::optional<QByteArray> PdfCreationStamp::apply(const QByteArray &pdf, const QDateTime &creationDate)
{
    const PdfEntryPoints *module = PdfModuleLoader::shared();
    return module ? module->applyCreationStamp(pdf, creationDate) : std::nullopt;
}
