/*
 * Reads delivered PDFs on an executor and extracts the hearing details of those that are
 * summonses. Each document is checked, loaded into memory and turned into text from a rendered
 * message, the text layer or, for scans, optical recognition; rules then pick the fields out of
 * the normalized lines. The document's name steers the outcome: one named "传票" always yields an
 * entry, if need be only with a reason for manual review, while any other is dropped when it
 * cannot be read or does not look like a summons.
 */
#include "LiveCourtSummonsRecognizer.h"

#include "documents/CourtMessagePDFBody.h"
#include "hearing/CourtSummonsRecognitionError.h"
#include "hearing/SummonsTextRules.h"
#include "model/HearingCalendarFormatting.h"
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
#include <cerrno>
#include <memory>

namespace {
constexpr qint64 maximumFileSize = 104857600; // 100 MiB
// A text layer shorter than this (trimmed) is taken for a scan.
constexpr int minimumTextLayerLength = 20;

// The capture ends at a semicolon or line end: in "承办人：甲；书记员：乙" the judge is "甲". A colon must
// follow the label, so "承办人" does not match halfway into "承办人员：".
const QString judgePattern = QStringLiteral("(?:承办法官/法官助理|承办法官|承办人|承办人员)\\s*[:：]\\s*([^；;\\n]+)");
const QString clerkPattern = QStringLiteral("书记员\\s*[:：]\\s*([^；;\\n]+)");

// Passed by value into the background job, so the job need not read the recognizer's members.
struct Limits {
    int maximumPageCount = 0;
    int maximumTextLength = 0;
};

// Whose words a text holds: a court's document, or a message the application rendered into a PDF.
enum class TextOrigin { courtDocument, message };

// The origin defaults to a court's document; only the rendered-message branch in recognizeDocument
// sets it otherwise.
struct DocumentText {
    QString text {};
    SummonsTextSource source = SummonsTextSource::embeddedText;
    TextOrigin origin = TextOrigin::courtDocument;
};

// The first `length` user-perceived characters.
QString prefix(const QString &text, int length)
{
    // The size counts UTF-16 units, of which a character takes at least one, so a text this short
    // cannot exceed the limit.
    if (text.size() <= length)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int count = 0; count < length; ++count) {
        // The finder gives -1 once the text is exhausted; the last valid boundary is then kept.
        // Cutting at boundaries avoids splitting a surrogate pair or a combined character.
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
    }
    return text.left(end);
}

// A blank text becomes an empty string, which still counts as present; only a missing one gives
// nothing.
std::optional<QString> trimmedOrNothing(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return TextRules::trimmed(*text);
}

// Extension, kind, size and PDF header, in that order; then the whole file from the same checked
// descriptor, so the PDF that is read is the file that was checked.
QByteArray checkedPdfBytes(const QString &path)
{
    using Error = CourtSummonsRecognitionError;
    // Lower-casing lets "A.PDF" pass as well as "a.pdf".
    if (QFileInfo(path).suffix().toLower() != QLatin1String("pdf"))
        throw Error(Error::Case::invalidPDF);
    const std::optional<FileStatus> status = PosixFiles::status(path);
    if (!status)
        throw FileSystemError(QStringLiteral("fstatat"), ENOENT, path);
    if (status->kind != FileKind::regular)
        throw Error(Error::Case::unsafeFile);
    if (status->size > maximumFileSize)
        throw Error(Error::Case::fileTooLarge);

    const FileDescriptor file = PosixFiles::openForReading(path);
    if (!PdfHeader::isFoundAtStartOf(file.get()))
        throw Error(Error::Case::invalidPDF);

    // The path could name another file by the time it is opened. Comparing the identity of the
    // open descriptor with the earlier status ties the kind and size checks to the file that is
    // read.
    const FileStatus opened = PosixFiles::status(file.get());
    if (opened.kind != FileKind::regular || opened.identity != status->identity)
        throw Error(Error::Case::unsafeFile);
    QByteArray bytes;
    qint64 offset = 0;
    for (;;) {
        // The file may grow after its size was checked, so the limit is applied again to what was
        // actually read. Exactly 104857600 bytes pass; one more makes the offset exceed the limit
        // and throws.
        if (offset > maximumFileSize)
            throw Error(Error::Case::fileTooLarge);
        bytes.resize(offset + 1024 * 1024);
        const qint64 count = PosixFiles::readAt(file.get(), bytes.data() + offset, 1024 * 1024, offset);
        if (count == 0)
            break;
        // A read may return less than was asked for, so the offset advances by the bytes received
        // and only a count of 0 ends the loop.
        offset += count;
    }
    // Removes the spare room of the last resize: after a 300-byte file the buffer holds 1048876
    // bytes and is cut back to 300.
    bytes.truncate(offset);
    return bytes;
}

QString textLayer(const PdfDocument &document, const Limits &limits)
{
    QStringList pages;
    const int pageCount = std::min(document.pageCount(), limits.maximumPageCount);
    for (int page = 0; page < pageCount; ++page) {
        const QString text = document.pageText(page);
        // Pages without text are left out, so they add no empty lines to the joined text.
        if (!text.isEmpty())
            pages.append(text);
    }
    return prefix(pages.join(QLatin1Char('\n')), limits.maximumTextLength);
}

QString recognizedText(const PdfDocument &document, const Limits &limits)
{
    QStringList pages;
    const int pageCount = std::min(document.pageCount(), limits.maximumPageCount);
    for (int page = 0; page < pageCount; ++page) {
        // The page fitted into 2000 × 2800 points, enough resolution for small print.
        const QSizeF size = document.pageSizePoints(page);
        // A page without area would make the scale below divide by zero.
        if (size.isEmpty())
            continue;
        // The smaller ratio keeps both sides within bounds. An A4 page of 595 × 842 points gives
        // min(3.36, 3.33), so it is rendered at about 239 dots per inch and comes out near 1979 ×
        // 2800 pixels.
        const double scale = std::min(2000.0 / size.width(), 2800.0 / size.height());
        const QImage image = document.renderPage(page, 72.0 * scale);
        if (image.isNull())
            continue;
        pages.append(SummonsTextRules::normalizedRecognizedText(TextRecognizer::recognize(image)));
    }
    const QString text = prefix(pages.join(QLatin1Char('\n')), limits.maximumTextLength);
    // Pages may have been skipped or given no text. The exception is caught in recognizeDocument
    // and turned into a summons for review.
    if (TextRules::isBlank(text))
        throw CourtSummonsRecognitionError(CourtSummonsRecognitionError::Case::noRecognizableText);
    return text;
}

// With both items missing the reason reads "传票缺少案号、明确的开庭日期和时间，未自动写入日历。"; with both present there
// is none.
std::optional<QString> missingItemsReason(bool hasCaseNumber, bool hasStart)
{
    QStringList missing;
    if (!hasCaseNumber)
        missing.append(QStringLiteral("案号"));
    if (!hasStart)
        missing.append(QStringLiteral("明确的开庭日期和时间"));
    if (missing.isEmpty())
        return std::nullopt;
    return QStringLiteral("传票缺少") + missing.join(QStringLiteral("、")) + QStringLiteral("，未自动写入日历。");
}

// A summons whose text could not be read: only what the task and the document name tell.
CourtSummonsInformation reviewSummons(const DeliveryDocument &document, const std::optional<QString> &caseNumber,
                                      const std::optional<QString> &courtName, const QString &reason)
{
    // The start stays unset, so HearingCalendarPayload::make yields no event for such a summons.
    return CourtSummonsInformation{
        .id = document.id,
        .documentName = document.name,
        .sourcePDFPath = document.localPath,
        .caseNumber = caseNumber,
        .summonedPerson = SummonsTextRules::parenthesizedValue(document.name),
        .courtName = courtName,
        .reviewReason = reason,
    };
}

CourtSummonsInformation summonsFromText(const DeliveryDocument &document, const DocumentText &documentText,
                                        const std::optional<QString> &caseNumber,
                                        const std::optional<QString> &courtName)
{
    using Rules = SummonsTextRules;
    const QTimeZone zone = HearingCalendarFormatting::calendar().timeZone;
    const QStringList lines = Rules::normalizedLines(documentText.text);
    // Holds the same lines as the list, so a position in this text can be turned into a line index
    // by counting the line breaks before it.
    const QString joined = lines.join(QLatin1Char('\n'));

    CourtSummonsInformation summons{
        .id = document.id,
        .documentName = document.name,
        .sourcePDFPath = document.localPath,
        .textSource = documentText.source,
    };
    // The number printed in the text takes precedence over the one known from the task.
    summons.caseNumber = Rules::caseNumber(joined);
    if (!summons.caseNumber)
        summons.caseNumber = trimmedOrNothing(caseNumber);
    summons.cause = Rules::labeledValue(QStringLiteral("案由"), lines);
    if (!summons.cause)
        summons.cause = Rules::causeFallback(lines);
    summons.summonedPerson = Rules::labeledValue(QStringLiteral("被传唤人"), lines);
    // The addressee is tried only for messages, and before the name in parentheses in the
    // document's title.
    if (!summons.summonedPerson && documentText.origin == TextOrigin::message)
        summons.summonedPerson = Rules::addressee(lines);
    if (!summons.summonedPerson)
        summons.summonedPerson = Rules::parenthesizedValue(document.name);
    summons.hearingPurpose = Rules::labeledValue(QStringLiteral("传唤事由"), lines);
    if (!summons.hearingPurpose)
        summons.hearingPurpose = Rules::hearingPurposeFallback(lines);
    // Only a time the text states as the hearing's: a notice's or a reception's date is no hearing.
    const std::optional<Rules::DateMention> hearing = Rules::statedHearingDate(joined, zone);
    if (hearing)
        summons.startAt = hearing->start;
    // The venue is searched from the most to the least explicit source, each step running only if
    // the previous ones found nothing: the two labels, the rest of the sentence after the hearing
    // time, then the lines near it.
    summons.venue = Rules::labeledValue(QStringLiteral("应到处所"), lines);
    if (!summons.venue)
        summons.venue = Rules::labeledValue(QStringLiteral("开庭地点"), lines);
    if (!summons.venue && hearing)
        summons.venue = Rules::venueInSentence(joined, hearing->end);
    // The number of line breaks before the end of the date is the index of its line: a date ending
    // on the third line has two before it, giving index 2.
    if (!summons.venue && hearing)
        summons.venue = Rules::venueAfterLine(lines, joined.left(hearing->end).count(QLatin1Char('\n')));
    // Without a stated hearing time there is no position to search from, so this rule works on the
    // lines alone.
    if (!summons.venue && !hearing)
        summons.venue = Rules::venueFallback(lines, zone);
    if (documentText.origin == TextOrigin::message) {
        // A message's sentences run into the court's name ("…9时30分在北京市…人民法院"): its sender tag,
        // or the court read from the message when it arrived, names the court whole.
        summons.courtName = Rules::senderCourt(lines);
        if (!summons.courtName)
            summons.courtName = trimmedOrNothing(courtName);
        // A blank name from the task arrives as an empty string; clearing it lets the search
        // through the lines below still run.
        if (summons.courtName && summons.courtName->isEmpty())
            summons.courtName.reset();
    }
    // For a court's document the name printed in it comes first and the task's is the fallback. A
    // message gets here without a name only when neither its sender tag nor the task supplied one.
    if (!summons.courtName)
        summons.courtName = Rules::courtName(lines);
    if (!summons.courtName)
        summons.courtName = trimmedOrNothing(courtName);
    summons.judge = Rules::firstCapture(judgePattern, joined);
    summons.clerk = Rules::firstCapture(clerkPattern, joined);
    summons.phone = Rules::labeledValue(QStringLiteral("联系电话"), lines);
    summons.courtAddress = Rules::labeledValue(QStringLiteral("联系地址"), lines);
    // Evaluated after the fallbacks, so a case number taken from the task is not reported as
    // missing.
    summons.reviewReason = missingItemsReason(summons.caseNumber.has_value(), summons.startAt.has_value());
    return summons;
}

std::optional<CourtSummonsInformation> recognizeDocument(const Limits &limits, const DeliveryDocument &document,
                                                         const std::optional<QString> &caseNumber,
                                                         const std::optional<QString> &courtName)
{
    // Decides what a failure means further down: a document with this name is kept for review, any
    // other is silently left out.
    const bool namedSummons = document.name.contains(QStringLiteral("传票"), Qt::CaseInsensitive);
    if (!document.localPath) {
        if (!namedSummons)
            return std::nullopt;
        return reviewSummons(document, caseNumber, courtName, QStringLiteral("传票缺少本地 PDF 路径，无法识别开庭时间。"));
    }

    std::optional<DocumentText> documentText;
    QString failure;
    try {
        // A relative path is resolved against the working directory and stripped of "." and ".."
        // before the file checks.
        const QString path = QDir::cleanPath(QFileInfo(*document.localPath).absoluteFilePath());
        const std::unique_ptr<PdfDocument> pdf = PdfDocument::openData(checkedPdfBytes(path));
        if (!pdf)
            throw CourtSummonsRecognitionError(CourtSummonsRecognitionError::Case::unreadablePDF);
        if (CourtMessagePDFBody::isRendered(*pdf)) {
            // Only the message itself: the lines the application wrote around it are not the court's.
            const QString body = prefix(CourtMessagePDFBody::text(*pdf, limits.maximumPageCount), limits.maximumTextLength);
            // Tested on the message body alone, so the wording the application added cannot make
            // it look like a summons.
            if (!namedSummons && !SummonsTextRules::looksLikeSummons(body))
                return std::nullopt;
            documentText = DocumentText{body, SummonsTextSource::embeddedText, TextOrigin::message};
        } else if (const QString layer = textLayer(*pdf, limits);
                   TextRules::graphemeCount(TextRules::trimmed(layer)) < minimumTextLayerLength) {
            // Text recognition is slow: only a document named a summons earns it.
            if (!namedSummons)
                return std::nullopt;
            // Optical recognition throws when it finds no text, which leaves documentText unset
            // and leads to the review entry below.
            documentText = DocumentText{recognizedText(*pdf, limits), SummonsTextSource::opticalCharacterRecognition};
        } else {
            // The layer declared in the condition above is still in scope here; it has at least
            // minimumTextLayerLength characters once trimmed.
            if (!namedSummons && !SummonsTextRules::looksLikeSummons(layer))
                return std::nullopt;
            documentText = DocumentText{layer, SummonsTextSource::embeddedText};
        }
    } catch (const ServiceError &error) {
        // ServiceError is caught before std::exception so that its own message is used; other
        // exceptions only offer what(), which is decoded from the local encoding.
        failure = error.message();
    } catch (const std::exception &error) {
        failure = QString::fromLocal8Bit(error.what());
    }
    // Every path through the try block returns, sets the text or throws, so an unset text means
    // that reading failed and the failure holds the reason.
    if (!documentText) {
        if (!namedSummons)
            return std::nullopt;
        return reviewSummons(document, caseNumber, courtName, QStringLiteral("传票文字读取失败：") + failure);
    }
    return summonsFromText(document, *documentText, caseNumber, courtName);
}

QList<CourtSummonsInformation> recognizeAll(const Limits &limits, const QList<DeliveryDocument> &documents,
                                            const std::optional<QString> &caseNumber,
                                            const std::optional<QString> &courtName)
{
    QList<CourtSummonsInformation> summonses;
    for (const DeliveryDocument &document : documents) {
        // Results keep the order of the documents, but the list can be shorter because other
        // documents yield nothing. A document that fails to read does not stop the ones after it.
        if (std::optional<CourtSummonsInformation> summons = recognizeDocument(limits, document, caseNumber, courtName))
            summonses.append(std::move(*summons));
    }
    return summonses;
}
}

LiveCourtSummonsRecognizer::LiveCourtSummonsRecognizer(int maximumPageCount, int maximumTextLength)
    : m_maximumPageCount(maximumPageCount)
    , m_maximumTextLength(maximumTextLength)
{
}

QCoro::Task<QList<CourtSummonsInformation>> LiveCourtSummonsRecognizer::recognize(QList<DeliveryDocument> documents,
                                                                                   std::optional<QString> caseNumber,
                                                                                   std::optional<QString> courtName)
{
    const Limits limits{.maximumPageCount = m_maximumPageCount, .maximumTextLength = m_maximumTextLength};
    // The job owns its inputs and does not capture this object, so it shares no data with the
    // coroutine that waits for it.
    auto work = [limits, documents = std::move(documents), caseNumber = std::move(caseNumber),
                 courtName = std::move(courtName)] { return recognizeAll(limits, documents, caseNumber, courtName); };
    QCoro::Task<QList<CourtSummonsInformation>> recognition = m_executor.run(std::move(work));
    // The task cannot be copied, so it is moved into the await; the coroutine resumes with the
    // finished list.
    co_return co_await std::move(recognition);
}
