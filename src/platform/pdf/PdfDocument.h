#pragma once

#include "platform/pdf/PdfTextWord.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

#include <memory>

class PdfDocumentReading;

// A PDF opened for reading: page count, page text, page images and document attributes, read by poppler
// in the PDF module (see PdfModuleLoader). Not thread-safe: use one instance from one thread at a time.
class PdfDocument
{
public:
    // Nothing when the bytes are not a PDF poppler can read, or the PDF module is missing.
    static std::unique_ptr<PdfDocument> open(const QString &path);
    static std::unique_ptr<PdfDocument> openData(const QByteArray &bytes);
    ~PdfDocument();

    bool isEncrypted() const;
    // Encrypted with a user password we do not have: pages cannot be read.
    bool isLocked() const;
    int pageCount() const;
    // The page's text layer; empty for an image-only page or an index out of range.
    QString pageText(int pageIndex) const;
    // The page's words with their boxes, in the order the text layer holds them.
    QList<PdfTextWord> pageWords(int pageIndex) const;
    // A4 is 595 × 842 points.
    QSizeF pageSizePoints(int pageIndex) const;
    // The page rendered as an image at the given resolution, which the image records; a null image
    // when it cannot be rendered.
    QImage renderPage(int pageIndex, double dotsPerInch) const;

    QString title() const;
    QString creator() const;
    QString subject() const;
    QString producer() const;

private:
    explicit PdfDocument(std::unique_ptr<PdfDocumentReading> document);
    std::unique_ptr<PdfDocumentReading> m_document;
};
