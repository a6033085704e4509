#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// PDFs for case-folder tests, drawn with a CJK font whose text poppler extracts back exactly.
namespace CaseFolderPdfs {
// One A4 page per entry; each page's lines are drawn as real text.
QByteArray textPdf(const QStringList &pages);
// A scan: the lines are drawn into an image and only the image goes into the page, so the page has no
// text layer. `textLayer`, when given, is added as real text in a small font beside the image.
QByteArray scannedPdf(const QStringList &lines, const QString &textLayer = {});
// Writes the bytes, creating parent folders.
void writeFile(const QString &path, const QByteArray &bytes);
}
