#include "PdfDocument.h"

#include "platform/pdf/PdfEntryPoints.h"
#include "platform/pdf/PdfModuleLoader.h"

std::unique_ptr<PdfDocument> PdfDocument::open(const QString &path)
{
    const PdfEntryPoints *module = PdfModuleLoader::shared();
    std::unique_ptr<PdfDocumentReading> document = module ? module->open(path) : nullptr;
    if (!document)
        return nullptr;
    return std::unique_ptr<PdfDocument>(new PdfDocument(std::move(document)));
}

std::unique_ptr<PdfDocument> PdfDocument::openData(const QByteArray &bytes)
{
    const PdfEntryPoints *module = PdfModuleLoader::shared();
    std::unique_ptr<PdfDocumentReading> document = module ? module->openData(bytes) : nullptr;
    if (!document)
        return nullptr;
    return std::unique_ptr<PdfDocument>(new PdfDocument(std::move(document)));
}

PdfDocument::PdfDocument(std::unique_ptr<PdfDocumentReading> document)
    : m_document(std::move(document))
{
}

PdfDocument::~PdfDocument() = default;

bool PdfDocument::isEncrypted() const
{
    return m_document->isEncrypted();
}

bool PdfDocument::isLocked() const
{
    return m_document->isLocked();
}

int PdfDocument::pageCount() const
{
    return m_document->pageCount();
}

QString PdfDocument::pageText(int pageIndex) const
{
    return m_document->pageText(pageIndex);
}

QList<PdfTextWord> PdfDocument::pageWords(int pageIndex) const
{
    return m_document->pageWords(pageIndex);
}

QSizeF PdfDocument::pageSizePoints(int pageIndex) const
{
    return m_document->pageSizePoints(pageIndex);
}

QImage PdfDocument::renderPage(int pageIndex, double dotsPerInch) const
{
    return m_document->renderPage(pageIndex, dotsPerInch);
}

QString PdfDocument::title() const
{
    return m_document->title();
}

QString PdfDocument::creator() const
{
    return m_document->creator();
}

QString PdfDocument::subject() const
{
    return m_document->subject();
}

QString PdfDocument::producer() const
{
    return m_document->producer();
}
