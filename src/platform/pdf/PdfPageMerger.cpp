/*
 * Hands each call to a merger made by the PDF module, held for this object's lifetime. Without
 * one, calls give the failure answer, zero pages or no effect.
 */
#include "PdfPageMerger.h"

#include "platform/pdf/PdfEntryPoints.h"
#include "platform/pdf/PdfModuleLoader.h"

PdfPageMerger::PdfPageMerger()
{
    if (const PdfEntryPoints *module = PdfModuleLoader::shared())
        m_pages = module->createPageMerger();
}

// Defined here because destroying the unique_ptr needs the complete PdfPageMerging, which the
// header only declares.
PdfPageMerger::~PdfPageMerger() = default;

std::optional<int> PdfPageMerger::appendPages(const QByteArray &pdf)
{
    return m_pages ? m_pages->appendPages(pdf) : std::nullopt;
}

int PdfPageMerger::pageCount() const
{
    return m_pages ? m_pages->pageCount() : 0;
}

void PdfPageMerger::setCreatorAndSubject(const QString &creator, const QString &subject)
{
    if (m_pages)
        m_pages->setCreatorAndSubject(creator, subject);
}

PdfPageMerger::FileWrite PdfPageMerger::write(int descriptor, qint64 byteLimit)
{
    return m_pages ? m_pages->write(descriptor, byteLimit) : FileWrite::failed;
}
