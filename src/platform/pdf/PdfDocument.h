#pragma once

#include "platform/pdf/PdfTextWord.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

#include <memory>

// A PDF opened for reading: page count, page text, page images and document attributes, read by poppler
// in the PDF module (see PdfModuleLoader), which implements this class. Not thread-safe: use one instance
// from one thread at a time.
class PdfDocument
{
public:
    // Nothing when the bytes are not a PDF poppler can read, or the PDF module is missing.
    static std::unique_ptr<PdfDocument> open(const QString &path);
    static std::unique_ptr<PdfDocument> openData(const QByteArray &bytes);
    virtual ~PdfDocument() = default;

    virtual bool isEncrypted() const = 0;
    // Encrypted with a user password we do not have: pages cannot be read.
    virtual bool isLocked() const = 0;
    virtual int pageCount() const = 0;
    // The page's text layer; empty for an image-only page or an index out of range.
    virtual QString pageText(int pageIndex) const = 0;
    // The page's words with their boxes, in the order the text layer holds them.
    virtual QList<PdfTextWord> pageWords(int pageIndex) const = 0;
    // A4 is 595 × 842 points.
    virtual QSizeF pageSizePoints(int pageIndex) const = 0;
    // The page rendered as an image at the given resolution, which the image records; a null image
    // when it cannot be rendered.
    virtual QImage renderPage(int pageIndex, double dotsPerInch) const = 0;

    virtual QString title() const = 0;
    virtual QString creator() const = 0;
    virtual QString subject() const = 0;
    virtual QString producer() const = 0;
};
