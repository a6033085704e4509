#include "PdfDocument.h"

#include <poppler-qt6.h>

namespace {
void ignoreDiagnostic(const QString &, const QVariant &)
{
}

// Poppler reports damaged files on stderr; the caller already learns of them from the result.
void silencePopplerOnce()
{
    static const bool silenced = [] {
        Poppler::setDebugErrorFunction(ignoreDiagnostic, QVariant());
        return true;
    }();
    Q_UNUSED(silenced);
}
}

std::unique_ptr<PdfDocument> PdfDocument::open(const QString &path)
{
    silencePopplerOnce();
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document)
        return nullptr;
    return std::unique_ptr<PdfDocument>(new PdfDocument(std::move(document)));
}

std::unique_ptr<PdfDocument> PdfDocument::openData(const QByteArray &bytes)
{
    silencePopplerOnce();
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    if (!document)
        return nullptr;
    return std::unique_ptr<PdfDocument>(new PdfDocument(std::move(document)));
}

PdfDocument::PdfDocument(std::unique_ptr<Poppler::Document> document)
    : m_document(std::move(document))
{
    m_document->setRenderHint(Poppler::Document::Antialiasing);
    m_document->setRenderHint(Poppler::Document::TextAntialiasing);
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
    return m_document->isLocked() ? 0 : m_document->numPages();
}

QString PdfDocument::pageText(int pageIndex) const
{
    if (pageIndex < 0 || pageIndex >= pageCount())
        return {};
    const std::unique_ptr<Poppler::Page> page = m_document->page(pageIndex);
    return page ? page->text(QRectF()) : QString();
}

QSizeF PdfDocument::pageSizePoints(int pageIndex) const
{
    if (pageIndex < 0 || pageIndex >= pageCount())
        return {};
    const std::unique_ptr<Poppler::Page> page = m_document->page(pageIndex);
    return page ? page->pageSizeF() : QSizeF();
}

QImage PdfDocument::renderPage(int pageIndex, double dotsPerInch) const
{
    if (pageIndex < 0 || pageIndex >= pageCount())
        return {};
    const std::unique_ptr<Poppler::Page> page = m_document->page(pageIndex);
    if (!page)
        return {};
    QImage image = page->renderToImage(dotsPerInch, dotsPerInch);
    // poppler leaves the image at the screen's 96 dpi; text recognition needs the true resolution.
    const int dotsPerMeter = int(dotsPerInch / 0.0254 + 0.5);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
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
