#include "QpdfPageMerger.h"

#include "platform/files/PosixFiles.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>

namespace {
struct OutputTooLarge {};

// The writer's output goes to a file as it is made, counted against a limit.
class LimitedFileOutput final : public Pipeline
{
public:
    LimitedFileOutput(int descriptor, qint64 byteLimit)
        : Pipeline("merged file", nullptr)
        , m_descriptor(descriptor)
        , m_byteLimit(byteLimit)
    {
    }

    // The writer hands over a few bytes at a time: they go to the file in large pieces.
    void write(unsigned char const *data, size_t length) override
    {
        m_written += qint64(length);
        if (m_written > m_byteLimit)
            throw OutputTooLarge();
        m_pending.append(reinterpret_cast<const char *>(data), qsizetype(length));
        if (m_pending.size() >= pieceSize)
            finish();
    }

    void finish() override
    {
        PosixFiles::writeAll(m_descriptor, m_pending);
        m_pending.clear();
    }

private:
    static constexpr qsizetype pieceSize = 1 << 20;
    int m_descriptor;
    qint64 m_byteLimit;
    qint64 m_written = 0;
    QByteArray m_pending;
};
}

QpdfPageMerger::QpdfPageMerger()
{
    m_output.setSuppressWarnings(true);
    m_output.emptyPDF();
}

std::optional<int> QpdfPageMerger::appendPages(const QByteArray &pdf)
{
    try {
        m_sourceBytes.push_back(pdf);
        const QByteArray &bytes = m_sourceBytes.back();
        auto source = std::make_unique<QPDF>();
        source->setSuppressWarnings(true);
        source->processMemoryFile("source", bytes.constData(), size_t(bytes.size()));
        QPDFPageDocumentHelper sourcePages(*source);
        QPDFPageDocumentHelper outputPages(m_output);
        int appended = 0;
        for (QPDFPageObjectHelper &page : sourcePages.getAllPages()) {
            outputPages.addPage(page, false);
            ++appended;
        }
        m_sources.push_back(std::move(source));
        return appended;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

int QpdfPageMerger::pageCount() const
{
    return int(QPDFPageDocumentHelper(m_output).getAllPages().size());
}

void QpdfPageMerger::setCreatorAndSubject(const QString &creator, const QString &subject)
{
    QPDFObjectHandle information = m_output.makeIndirectObject(QPDFObjectHandle::newDictionary());
    information.replaceKey("/Creator", QPDFObjectHandle::newUnicodeString(creator.toStdString()));
    information.replaceKey("/Subject", QPDFObjectHandle::newUnicodeString(subject.toStdString()));
    m_output.getTrailer().replaceKey("/Info", information);
}

PdfPageMerger::FileWrite QpdfPageMerger::write(int descriptor, qint64 byteLimit)
{
    try {
        LimitedFileOutput output(descriptor, byteLimit);
        QPDFWriter writer(m_output);
        writer.setOutputPipeline(&output);
        writer.setDeterministicID(true);
        writer.write();
        output.finish();
        return PdfPageMerger::FileWrite::written;
    } catch (const OutputTooLarge &) {
        return PdfPageMerger::FileWrite::tooLarge;
    } catch (const std::exception &) {
        return PdfPageMerger::FileWrite::failed;
    }
}
