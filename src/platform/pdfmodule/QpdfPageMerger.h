#pragma once

#include "platform/pdf/PdfPageMerging.h"

#include <qpdf/QPDF.hh>

#include <memory>
#include <vector>

// A new PDF built by qpdf from copies of other PDFs' pages, inside the PDF module.
class QpdfPageMerger final : public PdfPageMerging
{
public:
    QpdfPageMerger();

    std::optional<int> appendPages(const QByteArray &pdf) override;
    int pageCount() const override;
    void setCreatorAndSubject(const QString &creator, const QString &subject) override;
    PdfPageMerger::FileWrite write(int descriptor, qint64 byteLimit) override;

private:
    // qpdf counts pages through calls that are not const.
    mutable QPDF m_output;
    // Copied pages refer to their source's objects and bytes until the output is written.
    std::vector<std::unique_ptr<QPDF>> m_sources;
    std::vector<QByteArray> m_sourceBytes;
};
