/*
 * A stateless interface of const queries on one opened PDF, leaving it to the implementation how
 * each answer is obtained.
 */
#pragma once

#include "platform/pdf/PdfTextWord.h"

#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

// An opened PDF as the PDF module reads it; PdfDocument gives callers its answers.
class PdfDocumentReading
{
public:
    // Virtual, so deleting through a pointer to this class runs the implementation's destructor.
    virtual ~PdfDocumentReading() = default;

    virtual bool isEncrypted() const = 0;
    virtual bool isLocked() const = 0;
    virtual int pageCount() const = 0;
    virtual QString pageText(int pageIndex) const = 0;
    virtual QList<PdfTextWord> pageWords(int pageIndex) const = 0;
    virtual QSizeF pageSizePoints(int pageIndex) const = 0;
    virtual QImage renderPage(int pageIndex, double dotsPerInch) const = 0;
    virtual QString title() const = 0;
    virtual QString creator() const = 0;
    virtual QString subject() const = 0;
    virtual QString producer() const = 0;
};
