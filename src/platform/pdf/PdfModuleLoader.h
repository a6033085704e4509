#pragma once

#include <QStringList>

struct PdfEntryPoints;

// Poppler and qpdf live in a module ("tessarune-pdf.so", found as ModuleLocation says) loaded the first
// time a PDF is opened, merged or stamped, so the program starts without them. Without the module no
// PDF opens, no page is appended and nothing is stamped: callers see what they see for a damaged PDF.
namespace PdfModuleLoader {
// The entry points of the first of `paths` that loads as the PDF module; none when none does.
const PdfEntryPoints *load(const QStringList &paths);
// The program's module, loaded once by whichever thread asks first and never unloaded, since the
// documents and mergers it made live on; none when it is missing.
const PdfEntryPoints *shared();
}
