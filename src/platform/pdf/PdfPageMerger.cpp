#include "PdfPageMerger.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <vector>

struct PdfPageMerger::State {
    QPDF output;
    // Copied pages refer to their source's objects and bytes until the output is written.
    std::vector<std::unique_ptr<QPDF>> sources;
    std::vector<QByteArray> sourceBytes;
};

PdfPageMerger::PdfPageMerger()
    : m_state(std::make_unique<State>())
{
    m_state->output.setSuppressWarnings(true);
    m_state->output.emptyPDF();
}

PdfPageMerger::~PdfPageMerger() = default;

std::optional<int> PdfPageMerger::appendPages(const QByteArray &pdf)
{
    try {
        m_state->sourceBytes.push_back(pdf);
        const QByteArray &bytes = m_state->sourceBytes.back();
        auto source = std::make_unique<QPDF>();
        source->setSuppressWarnings(true);
        source->processMemoryFile("source", bytes.constData(), size_t(bytes.size()));
        QPDFPageDocumentHelper sourcePages(*source);
        QPDFPageDocumentHelper outputPages(m_state->output);
        int appended = 0;
        for (QPDFPageObjectHelper &page : sourcePages.getAllPages()) {
            outputPages.addPage(page, false);
            ++appended;
        }
        m_state->sources.push_back(std::move(source));
        return appended;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

int PdfPageMerger::pageCount() const
{
    return int(QPDFPageDocumentHelper(m_state->output).getAllPages().size());
}

void PdfPageMerger::setCreatorAndSubject(const QString &creator, const QString &subject)
{
    QPDFObjectHandle information = m_state->output.makeIndirectObject(QPDFObjectHandle::newDictionary());
    information.replaceKey("/Creator", QPDFObjectHandle::newUnicodeString(creator.toStdString()));
    information.replaceKey("/Subject", QPDFObjectHandle::newUnicodeString(subject.toStdString()));
    m_state->output.getTrailer().replaceKey("/Info", information);
}

std::optional<QByteArray> PdfPageMerger::write()
{
    try {
        QPDFWriter writer(m_state->output);
        writer.setOutputMemory();
        writer.setDeterministicID(true);
        writer.write();
        const std::unique_ptr<Buffer> buffer(writer.getBuffer());
        return QByteArray(reinterpret_cast<const char *>(buffer->getBuffer()), qsizetype(buffer->getSize()));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}
