/*
 * Loads the PDF module and fetches its table of entry points by one exported name.
 */
#include "PdfModuleLoader.h"

#include "platform/core/ModuleLocation.h"
#include "platform/pdf/PdfEntryPoints.h"

namespace PdfModuleLoader {

const PdfEntryPoints *load(const QStringList &paths)
{
    const std::unique_ptr<QLibrary> module = ModuleLocation::loadFirst(paths);
    using Getter = const PdfEntryPoints *(*)();
    // The name must match the module's exported symbol exactly, and the cast trusts its signature.
    // The QLibrary object dies on return, which leaves the library loaded.
    const auto getter = module ? reinterpret_cast<Getter>(module->resolve("tessarunePdfEntryPoints")) : nullptr;
    return getter ? getter() : nullptr;
}

const PdfEntryPoints *shared()
{
    // A null result is kept as well, so the warning appears once.
    static const PdfEntryPoints *const loaded = [] {
        const PdfEntryPoints *entryPoints =
            load(ModuleLocation::candidatePaths(QStringLiteral(TESSARUNE_PDF_MODULE_FILE)));
        if (!entryPoints)
            qWarning("PDF module not found: PDFs can be neither read nor merged");
        return entryPoints;
    }();
    return loaded;
}

} // namespace PdfModuleLoader
