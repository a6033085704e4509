/*
 * Reads case numbers out of a single PDF, from its text layer if possible and by text recognition
 * of the first page otherwise. A file must pass the checks on type, size, identity and header
 * before its bytes are parsed, and the parser gets those same bytes instead of opening the path
 * again. Recognition is tried only if the caller allows it and the text layer is thin. A file that
 * cannot be used yields an empty result, not an error.
 */
#include "LocalCaseDirectoryDocumentEvidenceReader.h"

#include "model/CaseNumberExtraction.h"
#include "platform/core/TextRules.h"
#include "platform/files/FileSystemError.h"
#include "platform/files/PosixFiles.h"
#include "platform/ocr/TextRecognizer.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfHeader.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// The name still leads to the file that was opened. A share that shows a file under a new inode number
// at every look never matches; there a third look that matches neither of the first two stands for
// that, with the sizes agreeing. A swap in between shows the swapped file's number again and is refused.
bool leadsToOpenedFile(const QString &path, const FileStatus &named, const FileStatus &opened)
{
    if (named.identity == opened.identity)
        return true;
    // With inode numbers 10 by name and 11 when opened, a third look showing 12 is accepted if all
    // three sizes agree. A third look showing 10 or 11 means that the numbers are stable, so the
    // mismatch was real and the file is refused.
    const std::optional<FileStatus> again = PosixFiles::status(path);
    return again && again->kind == FileKind::regular && again->identity != named.identity
        && again->identity != opened.identity && again->size == opened.size && named.size == opened.size;
}

// The size PDFKit fits a page thumbnail into for recognition; the page keeps its proportions.
constexpr double thumbnailWidth = 2000.0;
constexpr double thumbnailHeight = 2800.0;
constexpr double pointsPerInch = 72.0;

// A text layer with at least this many characters is real text, so recognition would find nothing more.
constexpr int usableTextLength = 20;

// Works on the text of the path only; symbolic links are not resolved.
QString standardizedPath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Cuts without splitting a user-perceived character. With a limit of 2, an "e" with a combining
// accent followed by "ab" has 4 UTF-16 units; the boundaries found are 2 and 3, so three units are
// kept. A limit of 0 gives an empty text.
QString leadingGraphemes(const QString &text, int limit)
{
    // A text of at most `limit` UTF-16 units cannot hold more than `limit` user-perceived characters.
    if (text.size() <= limit)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype end = 0;
    while (count < limit) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        end = next;
        ++count;
    }
    return text.left(end);
}
}

// A number in the text layer ends the reading at once, even if the layer is thin. needsRecognition
// is set only when recognition was not allowed, which tells the caller that another reading could
// find more.
DocumentEvidenceResult LocalCaseDirectoryDocumentEvidenceReader::readEvidence(const QString &filePath,
                                                                             bool allowOCR) const
{
    const QString path = standardizedPath(filePath);
    const QFileInfo info(path);
    if (info.suffix().toLower() != QLatin1String("pdf"))
        return {};
    const std::optional<QByteArray> bytes = readSafePDFFile(path, false);
    if (!bytes)
        return {};
    const std::unique_ptr<PdfDocument> document = PdfDocument::openData(*bytes);
    if (!document)
        return {};

    const QString sourceName = info.fileName();
    const QString text = extractText(*document);
    QList<CaseNumberEvidence> textEvidence = evidence(text, CaseNumberEvidenceSource::documentText, sourceName);
    if (!textEvidence.isEmpty())
        return {.evidence = std::move(textEvidence), .usedOCR = false};
    // Counted in user-perceived characters after trimming: 19 are thin, 20 are not. A document
    // without pages is not thin, as there would be no page to recognize.
    const bool isThin = TextRules::graphemeCount(TextRules::trimmed(text)) < usableTextLength
                        && document->pageCount() >= 1;
    if (!allowOCR)
        return {.needsRecognition = isThin};
    if (!isThin)
        return {};
    // Only the first page is recognized. If that gives no text, both flags stay false, so the
    // attempt is neither charged to the budget nor marked for another reading.
    const std::optional<QString> recognized = recognizeText(*document, 0);
    if (!recognized)
        return {};
    return {.evidence = evidence(*recognized, CaseNumberEvidenceSource::documentOCR, sourceName), .usedOCR = true};
}

// Joins the limits and the engine version into one string, so changing any of them changes the
// signature. A new setting that affects what a reading finds belongs in it too.
QByteArray LocalCaseDirectoryDocumentEvidenceReader::readingSignature() const
{
    // The PDF header rule is part of it, so readings made under another rule are not reused.
    return QStringLiteral("local-pdf-reader|%1|%2|%3|%4|header %5|tesseract %6")
        .arg(maximumFileSize)
        .arg(maximumTextPageCount)
        .arg(maximumTextLength)
        .arg(usableTextLength)
        .arg(PdfHeader::searchedByteCount)
        .arg(TextRecognizer::engineVersion())
        .toUtf8();
}

// Checks the file and the start of its content without parsing it, so a true result does not
// promise that the document can be opened.
bool LocalCaseDirectoryDocumentEvidenceReader::isSafePDFFile(const QString &filePath) const
{
    return readSafePDFFile(standardizedPath(filePath), true).has_value();
}

// Returns the whole file, or just the part searched for the header if headerOnly is set. No value
// means the file was refused or could not be read; the caller cannot tell which.
std::optional<QByteArray> LocalCaseDirectoryDocumentEvidenceReader::readSafePDFFile(const QString &filePath,
                                                                                     bool headerOnly) const
{
    try {
        const std::optional<FileStatus> linkStatus = PosixFiles::status(filePath);
        if (!linkStatus || linkStatus->kind != FileKind::regular || linkStatus->size > maximumFileSize)
            return std::nullopt;
        const FileDescriptor descriptor = PosixFiles::openForReading(filePath);
        // The name may have come to point to another file between the first look and the opening,
        // so type and size are checked again on the descriptor, which is what gets read.
        const FileStatus opened = PosixFiles::status(descriptor.get());
        if (opened.kind != FileKind::regular || !leadsToOpenedFile(filePath, *linkStatus, opened)
            || opened.size > maximumFileSize)
            return std::nullopt;

        const qint64 wanted = headerOnly ? std::min<qint64>(opened.size, PdfHeader::searchedByteCount) : opened.size;
        QByteArray bytes(wanted, Qt::Uninitialized);
        qint64 filled = 0;
        // One read may deliver less than asked for, so the loop goes on from the offset reached. A
        // count of 0 means that the file ended early.
        while (filled < wanted) {
            const qint64 count = PosixFiles::readAt(descriptor.get(), bytes.data() + filled, wanted - filled, filled);
            if (count == 0)
                break;
            filled += count;
        }
        // The buffer was not initialized; cutting it to the bytes read keeps leftover memory out
        // of the result. If 1000 bytes were wanted and the file ended at 600, 600 remain.
        bytes.truncate(filled);
        if (!PdfHeader::isFoundIn(bytes))
            return std::nullopt;
        return bytes;
    } catch (const FileSystemError &) {
        return std::nullopt;
    }
}

// Joins the pages with line breaks, so the end of one page does not run into the start of the
// next. Pages without text leave no empty line, and a negative length limit is treated as 0.
QString LocalCaseDirectoryDocumentEvidenceReader::extractText(const PdfDocument &document) const
{
    const int pageLimit = std::min(maximumTextPageCount, document.pageCount());
    QStringList pageTexts;
    for (int pageIndex = 0; pageIndex < pageLimit; ++pageIndex) {
        const QString pageText = document.pageText(pageIndex);
        if (!pageText.isEmpty())
            pageTexts.append(pageText);
    }
    return leadingGraphemes(pageTexts.join(QLatin1Char('\n')), std::max(maximumTextLength, 0));
}

// Keeps the order in which the numbers were extracted. The source name is the bare file name, not
// its path.
QList<CaseNumberEvidence> LocalCaseDirectoryDocumentEvidenceReader::evidence(const QString &text,
                                                                            CaseNumberEvidenceSource source,
                                                                            const QString &sourceName)
{
    QList<CaseNumberEvidence> entries;
    for (const QString &caseNumber : CaseNumberExtraction::caseNumbers(text))
        entries.append(CaseNumberEvidence{.caseNumber = caseNumber, .source = source, .sourceName = sourceName});
    return entries;
}

// Returns no value if the page has no usable size, cannot be rendered or holds no text, so a
// returned text has at least one line that is not blank.
std::optional<QString> LocalCaseDirectoryDocumentEvidenceReader::recognizeText(const PdfDocument &document,
                                                                               int pageIndex)
{
    const QSizeF pageSize = document.pageSizePoints(pageIndex);
    // Written as a negated comparison so that a size that is not a number is refused as well.
    if (!(pageSize.width() > 0 && pageSize.height() > 0))
        return std::nullopt;
    // The smaller ratio makes the page fit both limits. For a page of 595 by 842 points the ratios
    // are about 3.36 and 3.33; the second wins and gives about 239 dots per inch, an image of
    // roughly 1979 by 2800 pixels.
    const double scale = std::min(thumbnailWidth / pageSize.width(), thumbnailHeight / pageSize.height());
    const QImage image = document.renderPage(pageIndex, pointsPerInch * scale);
    if (image.isNull())
        return std::nullopt;

    // Recognition returns lines and blank paragraph breaks; keep the lines that hold text.
    const QString recognized = TextRules::removingBlanksBetweenCjk(TextRecognizer::recognize(image));
    QStringList lines;
    for (const QString &line : recognized.split(QLatin1Char('\n'))) {
        if (!TextRules::isBlank(line))
            lines.append(line);
    }
    if (lines.isEmpty())
        return std::nullopt;
    return lines.join(QLatin1Char('\n'));
}
