#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

class PdfPageMerging;

// Builds a new PDF from copies of the pages of other PDFs. The output carries exactly the document
// information it is given and a document ID derived from its content, so the same sources give the
// same bytes. The pages are copied by qpdf in the PDF module (see PdfModuleLoader): without it no page
// is appended and nothing is written. Not thread-safe: use one instance from one thread.
class PdfPageMerger
{
public:
    // The stack of a thread that appends pages: qpdf copies a page by recursion, and pages that reach
    // deeper than this stack holds, with a wide margin, are refused before the copy starts.
    static constexpr uint threadStackBytes = 64 * 1024 * 1024;

    PdfPageMerger();
    ~PdfPageMerger();
    PdfPageMerger(const PdfPageMerger &) = delete;
    PdfPageMerger &operator=(const PdfPageMerger &) = delete;

    // Appends a copy of every page of the PDF, in order, and returns how many were appended. Nothing
    // when the PDF cannot be read (damaged, or locked by a user password) or a page cannot be copied.
    std::optional<int> appendPages(const QByteArray &pdf);
    int pageCount() const;

    // Replaces the document information dictionary with exactly these two entries.
    void setCreatorAndSubject(const QString &creator, const QString &subject);

    enum class FileWrite { written, tooLarge, failed };
    // Writes the finished file straight to the open file at its current position, stopping once it
    // would grow past `byteLimit`: then what was written so far is left for the caller to remove.
    FileWrite write(int descriptor, qint64 byteLimit);

private:
    std::unique_ptr<PdfPageMerging> m_pages;
};
