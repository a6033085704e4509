/*
 * Declares the poppler-backed reader, which owns its document for life and is normally made
 * through the static functions.
 */
#pragma once

#include "platform/pdf/PdfDocument.h"

#include <QByteArray>

#include <memory>

namespace Poppler {
// Declared only, so includers need no poppler headers.
class Document;
}

// A PDF read by poppler, inside the PDF module.
class PopplerPdfDocument final : public PdfDocument
{
public:
    // Nothing when the bytes are not a PDF poppler can read.
    static std::unique_ptr<PdfDocument> open(const QString &path);
    static std::unique_ptr<PdfDocument> openData(const QByteArray &bytes);
    // `document` must not be null: the constructor sets render hints on it at once.
    explicit PopplerPdfDocument(std::unique_ptr<Poppler::Document> document);
    // Defined in the source file, where Poppler::Document is complete and the unique_ptr can
    // delete it.
    ~PopplerPdfDocument() override;

    bool isEncrypted() const override;
    bool isLocked() const override;
    int pageCount() const override;
    QString pageText(int pageIndex) const override;
    QList<PdfTextWord> pageWords(int pageIndex) const override;
    QSizeF pageSizePoints(int pageIndex) const override;
    QImage renderPage(int pageIndex, double dotsPerInch) const override;
    QString title() const override;
    QString creator() const override;
    QString subject() const override;
    QString producer() const override;

private:
    // Both static functions end here; a null document gives a null result.
    static std::unique_ptr<PdfDocument> opened(std::unique_ptr<Poppler::Document> document);

    std::unique_ptr<Poppler::Document> m_document;
};
