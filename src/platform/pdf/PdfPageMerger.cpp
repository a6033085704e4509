#include "PdfPageMerger.h"

#include "platform/files/PosixFiles.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <vector>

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

PdfPageMerger::FileWrite PdfPageMerger::write(int descriptor, qint64 byteLimit)
{
    try {
        LimitedFileOutput output(descriptor, byteLimit);
        QPDFWriter writer(m_state->output);
        writer.setOutputPipeline(&output);
        writer.setDeterministicID(true);
        writer.write();
        output.finish();
        return FileWrite::written;
    } catch (const OutputTooLarge &) {
        return FileWrite::tooLarge;
    } catch (const std::exception &) {
        return FileWrite::failed;
    }
}
