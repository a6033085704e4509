#pragma once

#include "matching/CaseDirectoryDocumentEvidenceReading.h"
#include "model/CaseNumberEvidence.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class PdfDocument;

// Reads case numbers from a PDF's text layer, and from text recognition of its first page when the
// text layer is practically empty. Only reads the file; a plain value of limits, safe to copy across
// threads.
class LocalCaseDirectoryDocumentEvidenceReader final : public CaseDirectoryDocumentEvidenceReading
{
public:
    qint64 maximumFileSize = 31'457'280;
    int maximumTextPageCount = 5;
    int maximumTextLength = 60'000;

    DocumentEvidenceResult readEvidence(const QString &filePath, bool allowOCR) const override;

    // This reader's limits and recognition engine: readings made under another signature may differ.
    QByteArray readingSignature() const;
    // A regular file, not a symbolic link, within the size limit, with a PDF header (see PdfHeader).
    bool isSafePDFFile(const QString &filePath) const;
    // The text of the leading pages joined by line breaks, cut to the character limit.
    QString extractText(const PdfDocument &document) const;
    // One entry per case number in the text, in the order found.
    static QList<CaseNumberEvidence> evidence(const QString &text, CaseNumberEvidenceSource source,
                                              const QString &sourceName);
    // The recognised text of one page, with the blanks recognition puts between Chinese characters
    // removed; nothing when the page cannot be rendered or nothing was recognised.
    static std::optional<QString> recognizeText(const PdfDocument &document, int pageIndex);

private:
    // The whole file, read through one descriptor that was checked to be safe, so the bytes parsed
    // are the bytes checked even if the path is swapped meanwhile.
    std::optional<QByteArray> readSafePDFFile(const QString &filePath, bool headerOnly) const;
};
