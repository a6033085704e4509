/*
 * Opens PDFs with poppler from a path or from bytes and reads their pages, text and metadata. Both
 * entry points run the once-per-process preparation first, then pass poppler's result through one
 * shared step that turns a failed load into null. The page methods test their index against
 * pageCount, which is 0 while a document is locked, so a locked file gives them nothing to read.
 * Pages are fetched anew on each call and not kept.
 */
#include "PopplerPdfDocument.h"

#include <poppler-qt6.h>

namespace {
void ignoreDiagnostic(const QString &, const QVariant &)
{
}

// The smallest whole PDF: one blank page.
QByteArray blankPagePdf()
{
    // Position fixes the object number: the first entry is written as object 1, which /Root names,
    // and the references to 2 and 3 rely on this order.
    const QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>"};
    QByteArray pdf("%PDF-1.4\n");
    QList<qsizetype> offsets;
    for (qsizetype index = 0; index < objects.size(); ++index) {
        // Taken before the object is added, so it is the byte where its number starts: 9 for the
        // first, the length of the header line.
        offsets.append(pdf.size());
        pdf += QByteArray::number(index + 1) + " 0 obj\n" + objects.at(index) + "\nendobj\n";
    }
    const qsizetype table = pdf.size();
    // Entry 0 heads the free list and is counted too, so three objects give a size of 4.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // A cross-reference entry must be exactly 20 bytes, newline included, hence the padding:
    // offset 9 becomes 0000000009.
    for (const qsizetype offset : std::as_const(offsets))
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(table) + "\n%%EOF\n";
    return pdf;
}

// Once per process, before any document is opened:
// - Poppler reports damaged files on stderr; the caller already learns of them from the result.
// - Poppler makes its shared colour profiles when it draws its first page, without a lock, so two
//   threads drawing their first pages at once free the same profile twice. One blank page drawn here
//   makes them while no other thread can draw.
void preparePopplerOnce()
{
    // The language runs a local static's initializer once and makes other threads wait for it, so
    // no caller gets past here before the blank page is done.
    static const bool prepared = [] {
        Poppler::setDebugErrorFunction(ignoreDiagnostic, QVariant());
        const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(blankPagePdf());
        // The text itself is dropped; asking for it is what makes poppler process the page.
        if (const std::unique_ptr<Poppler::Page> page = document ? document->page(0) : nullptr)
            page->text(QRectF());
        return true;
    }();
    Q_UNUSED(prepared);
}
}

std::unique_ptr<PdfDocument> PopplerPdfDocument::open(const QString &path)
{
    preparePopplerOnce();
    return opened(Poppler::Document::load(path));
}

std::unique_ptr<PdfDocument> PopplerPdfDocument::openData(const QByteArray &bytes)
{
    preparePopplerOnce();
    return opened(Poppler::Document::loadFromData(bytes));
}

std::unique_ptr<PdfDocument> PopplerPdfDocument::opened(std::unique_ptr<Poppler::Document> document)
{
    if (!document)
        return nullptr;
    // The constructor uses the document at once, so null must be turned away before this point.
    return std::make_unique<PopplerPdfDocument>(std::move(document));
}

PopplerPdfDocument::PopplerPdfDocument(std::unique_ptr<Poppler::Document> document)
    : m_document(std::move(document))
{
    m_document->setRenderHint(Poppler::Document::Antialiasing);
    m_document->setRenderHint(Poppler::Document::TextAntialiasing);
}

PopplerPdfDocument::~PopplerPdfDocument() = default;

bool PopplerPdfDocument::isEncrypted() const
{
    return m_document->isEncrypted();
}

bool PopplerPdfDocument::isLocked() const
{
    return m_document->isLocked();
}

int PopplerPdfDocument::pageCount() const
{
    // A count of 0 makes the range checks below refuse every index of a locked document.
    return m_document->isLocked() ? 0 : m_document->numPages();
}

QString PopplerPdfDocument::pageText(int pageIndex) const
{
    if (pageIndex < 0 || pageIndex >= pageCount())
        return {};
    const std::unique_ptr<Poppler::Page> page = m_document->page(pageIndex);
    // A null rectangle asks poppler for the text of the whole page.
    return page ? page->text(QRectF()) : QString();
}

QList<PdfTextWord> PopplerPdfDocument::pageWords(int pageIndex) const
{
    if (pageIndex < 0 || pageIndex >= pageCount())
        return {};
    const std::unique_ptr<Poppler::Page> page = m_document->page(pageIndex);
    if (!page)
        return {};
    QList<PdfTextWord> words;
    // Text and box are copied out, so the words outlive poppler's boxes, which go with the loop.
    for (const std::unique_ptr<Poppler::TextBox> &box : page->textList())
        words.append(PdfTextWord{.text = box->text(), .box = box->boundingBox(), .hasSpaceAfter = box->hasSpaceAfter()});
    return words;
}

QSizeF PopplerPdfDocument::pageSizePoints(int pageIndex) const
{
    if (pageIndex < 0 || pageIndex >= pageCount())
        return {};
    const std::unique_ptr<Poppler::Page> page = m_document->page(pageIndex);
    return page ? page->pageSizeF() : QSizeF();
}

QImage PopplerPdfDocument::renderPage(int pageIndex, double dotsPerInch) const
{
    if (pageIndex < 0 || pageIndex >= pageCount())
        return {};
    const std::unique_ptr<Poppler::Page> page = m_document->page(pageIndex);
    if (!page)
        return {};
    QImage image = page->renderToImage(dotsPerInch, dotsPerInch);
    // poppler leaves the image at the screen's 96 dpi; text recognition needs the true resolution.
    const int dotsPerMeter = int(dotsPerInch / 0.0254 + 0.5);
    // Adding one half before the cut to int rounds to the nearest value: 300 dpi gives 11811.02,
    // then 11811.52, stored as 11811.
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

QString PopplerPdfDocument::title() const
{
    return m_document->title();
}

QString PopplerPdfDocument::creator() const
{
    return m_document->creator();
}

QString PopplerPdfDocument::subject() const
{
    return m_document->subject();
}

QString PopplerPdfDocument::producer() const
{
    return m_document->producer();
}
