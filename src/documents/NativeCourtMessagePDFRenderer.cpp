/*
 * Draws a court message as an A4 PDF and stages it like a downloaded document. The body is first
 * laid out as one run of lines, which are then dealt out to pages, each with the same header,
 * panel and footer. Drawing happens on the calling thread, and only the staging runs on
 * m_stagingLane. The creation stamp comes from the message's reception time, so it does not vary
 * between renders.
 */
#include "NativeCourtMessagePDFRenderer.h"

#include "model/CourtDownloadError.h"
#include "platform/core/DateFormats.h"
#include "platform/core/TextRules.h"
#include "platform/pdf/PdfCreationStamp.h"

#include <QBuffer>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextLayout>

#include <memory>
#include <vector>

namespace {
// Geometry in points from the top-left corner of an A4 page; the text frame is the panel inset by 20.
constexpr qreal topBandHeight = 8;
constexpr qreal panelLeft = 68;
constexpr qreal panelBottomMargin = 88;
constexpr qreal panelWidth = 459.2;
constexpr qreal panelHeight = 612;
constexpr qreal panelRadius = 17;
constexpr qreal panelInset = 20;
constexpr qreal headerLeft = 48;
constexpr qreal pageLabelLeft = 360;
constexpr qreal headingBaseline = 52;
constexpr qreal pageLabelBaseline = 50;
constexpr qreal messageLineBaseline = 78;
constexpr qreal caseLineBaseline = 96;
constexpr qreal footerBaselineFromBottom = 43;
// Added below each line; the last line of a paragraph gets paragraphSpacing on top, 8 points in
// all.
constexpr qreal lineSpacing = 5;
constexpr qreal paragraphSpacing = 3;

const QString fontFamily = QStringLiteral("WenQuanYi Micro Hei");

QFont fontOf(qreal pointSize, QFont::Weight weight)
{
    QFont font(fontFamily);
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    // Without kerning a character's advance does not depend on its neighbour.
    font.setKerning(false);
    return font;
}

QColor gray(qreal white)
{
    return QColor::fromRgbF(float(white), float(white), float(white));
}

QColor rgb(qreal red, qreal green, qreal blue)
{
    return QColor::fromRgbF(float(red), float(green), float(blue));
}

// One laid-out line of the body, in reading order.
struct BodyLine {
    // A QTextLine is only a handle into its QTextLayout, so the layout must live until the line
    // has been drawn.
    QTextLine line {};
    bool endsParagraph = false;
};

struct PageFrame {
    QRectF page {};
    QRectF panel {};
    QRectF text {};
};

PageFrame frameFor(const QRectF &page)
{
    // The panel is placed from the bottom edge. On a page 842 points high its top is 842 - 88 -
    // 612 = 142, below the header lines. The text frame then starts at 162 and measures 419.2 by
    // 572.
    const QRectF panel(panelLeft, page.height() - panelBottomMargin - panelHeight, panelWidth, panelHeight);
    return {page, panel, panel.adjusted(panelInset, panelInset, -panelInset, -panelInset)};
}

[[noreturn]] void throwStorage(const char *detail)
{
    // The details are Chinese literals, so they must be decoded as UTF-8.
    throw CourtDownloadError::storage(QString::fromUtf8(detail));
}
}

NativeCourtMessagePDFRenderer::NativeCourtMessagePDFRenderer(SecurePDFStager stager, QTimeZone zone, int maximumPageCount)
    : m_stager(std::move(stager))
    , m_zone(std::move(zone))
    , m_maximumPageCount(maximumPageCount)
{
}

QString NativeCourtMessagePDFRenderer::heading(DeliveryTaskSource source)
{
    if (source == DeliveryTaskSource::pastedText)
        return QStringLiteral("用户粘贴的法院送达短信");
    return QStringLiteral("12368 法院送达短信");
}

QString NativeCourtMessagePDFRenderer::pageLabel(const QString &documentTitle, int pageNumber)
{
    return documentTitle + QStringLiteral(" · 第 ") + QString::number(pageNumber) + QStringLiteral(" 页");
}

QString NativeCourtMessagePDFRenderer::messageLine(const QString &sender, const QDateTime &receivedAt, qint64 messageRowID,
                                                   DeliveryTaskSource source)
{
    // Pasted text is shown without sender or row number, and its time is labelled as the time of
    // recording.
    if (source == DeliveryTaskSource::pastedText)
        return QStringLiteral("来源：用户粘贴的短信文本    记录时间：") + receptionTimeText(receivedAt);
    return QStringLiteral("发件人：") + sender + QStringLiteral("    接收时间：") + receptionTimeText(receivedAt)
        + QStringLiteral("    短信行号：") + QString::number(messageRowID);
}

QString NativeCourtMessagePDFRenderer::caseLine(const std::optional<QString> &courtName, const std::optional<QString> &caseNumber)
{
    const QString unknown = QStringLiteral("未识别");
    // Each missing value is replaced on its own, so a known court still shows beside an unknown
    // case number.
    return QStringLiteral("法院：") + courtName.value_or(unknown) + QStringLiteral("    案号：") + caseNumber.value_or(unknown);
}

QString NativeCourtMessagePDFRenderer::footer(DeliveryTaskSource source)
{
    if (source == DeliveryTaskSource::pastedText)
        return QStringLiteral("由泰萨伦根据用户粘贴的短信文本生成；正文未改写。");
    return QStringLiteral("由泰萨伦从本机 12368 短信正文生成；正文未改写。");
}

QString NativeCourtMessagePDFRenderer::receptionTimeText(const QDateTime &receivedAt)
{
    // The time printed is in Shanghai time whatever m_zone is; that zone goes only to the stager.
    // 23:30:00 UTC on 5 March 2024 prints as 2024年03月06日 07:30:00.
    return QLocale(QLocale::Chinese, QLocale::China)
        .toString(receivedAt.toTimeZone(DateFormats::shanghai()), QStringLiteral("yyyy年MM月dd日 HH:mm:ss"));
}

QRectF NativeCourtMessagePDFRenderer::bodyTextArea(const QSizeF &pageSize)
{
    // Uses the same frameFor as the drawing code, so the area reported is the one the body is laid
    // out in.
    return frameFor(QRectF(QPointF(), pageSize)).text;
}

QString NativeCourtMessagePDFRenderer::pdfTitle(const QString &documentTitle)
{
    return documentTitle + QStringLiteral("（短信送达）");
}

QString NativeCourtMessagePDFRenderer::fileName(const QString &documentTitle)
{
    // Built on pdfTitle, so the file name and the title inside the PDF stay in step.
    return pdfTitle(documentTitle) + QStringLiteral(".pdf");
}

QString NativeCourtMessagePDFRenderer::creator()
{
    return QStringLiteral("泰萨伦");
}

QCoro::Task<CourtDocumentDownloadResult>
NativeCourtMessagePDFRenderer::render(QUuid taskID, qint64 messageRowID, QDateTime receivedAt, QString sender,
                                      std::optional<QString> courtName, std::optional<QString> caseNumber,
                                      QString documentTitle, QString messageBody, DeliveryTaskSource source)
{
    // Only the ends are trimmed. A body of nothing but blanks is refused before anything is drawn
    // or staged.
    const QString body = TextRules::trimmed(messageBody);
    if (body.isEmpty())
        throw CourtDownloadError(CourtDownloadError::Case::taskNotReady);
    const QByteArray pdf = renderedPDF(receivedAt, messageRowID, sender, courtName, caseNumber, documentTitle, body, source);
    // The job holds its own copies of the stager, the bytes and the zone, since it runs on the
    // lane's thread while this coroutine is suspended.
    QCoro::Task<StagedPDFOutcome> staging =
        m_stagingLane.run([stager = m_stager, pdf, filename = fileName(documentTitle), taskID, receivedAt, zone = m_zone] {
            return stager.stage(pdf, filename, taskID, receivedAt, zone);
        });
    const StagedPDFOutcome outcome = co_await m_tasks.bound(std::move(staging));
    // One message gives one document, so its name is also the only possible duplicate.
    co_return CourtDocumentDownloadResult{
        .documents = {outcome.document},
        .duplicateNames = outcome.wasDuplicate ? QStringList{outcome.document.name} : QStringList(),
        .totalBytes = outcome.byteCount,
    };
}

QByteArray NativeCourtMessagePDFRenderer::renderedPDF(const QDateTime &receivedAt, qint64 messageRowID, const QString &sender,
                                                      const std::optional<QString> &courtName,
                                                      const std::optional<QString> &caseNumber,
                                                      const QString &documentTitle, const QString &body,
                                                      DeliveryTaskSource source) const
{
    // The order of declaration matters: bytes, buffer, writer and painter each use the one before.
    // They are destroyed in reverse, also when an exception leaves the function.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        throwStorage("无法创建 PDF 数据写入器");

    QPdfWriter writer(&buffer);
    writer.setResolution(72); // one device unit is one point
    writer.setPageSize(QPageSize(QPageSize::A4));
    // With no margins the origin is the corner of the sheet, and the writer's width and height are
    // those of the whole page.
    writer.setPageMargins(QMarginsF());
    writer.setTitle(pdfTitle(documentTitle));
    writer.setCreator(creator());
    QPainter painter;
    if (!painter.begin(&writer))
        throwStorage("无法创建 PDF 绘图上下文");
    painter.setRenderHint(QPainter::Antialiasing);

    const PageFrame frame = frameFor(QRectF(QPointF(), QSizeF(writer.width(), writer.height())));
    QPainterPath panelPath;
    panelPath.setFillRule(Qt::WindingFill);
    panelPath.addRoundedRect(frame.panel, panelRadius, panelRadius);

    // Every paragraph is laid out once, broken at any character to the text frame's width.
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAnywhere);
    const QFont bodyFont = fontOf(bodyPointSize, QFont::Normal);
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    std::vector<BodyLine> lines;
    // \r\n comes first so that it counts as one break; otherwise the \r and the \n would each
    // split and add an empty paragraph. Empty parts are kept: "A\n\nB" gives three paragraphs, the
    // middle one blank.
    for (const QString &paragraph : body.split(QRegularExpression(QStringLiteral("\r\n|\r|\n|\u2029")))) {
        // Measuring against the writer makes the line widths match what is drawn. The layout sits
        // on the heap, so moving its pointer into the vector leaves the line handles valid.
        auto layout = std::make_unique<QTextLayout>(paragraph, bodyFont, &writer);
        layout->setTextOption(option);
        layout->beginLayout();
        // createLine gives one line even for empty text. A blank paragraph therefore keeps its
        // height on the page, and lines.back() below belongs to this paragraph.
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(frame.text.width());
            // Every line stays at the origin because its page is not known yet; the real place is
            // added when it is drawn.
            line.setPosition(QPointF());
            lines.push_back({line, false});
        }
        layout->endLayout();
        lines.back().endsParagraph = true;
        layouts.push_back(std::move(layout));
    }

    const QString messageText = messageLine(sender, receivedAt, messageRowID, source);
    const QString caseText = caseLine(courtName, caseNumber);
    // Index of the first line not yet drawn. It carries over from page to page, so no line is
    // skipped or repeated.
    std::size_t next = 0;
    for (int pageNumber = 1;; ++pageNumber) {
        // The writer already has its first page once painting begins; asking for one there would
        // leave a blank sheet in front.
        if (pageNumber > 1)
            writer.newPage();
        painter.fillRect(frame.page, Qt::white);
        painter.fillRect(QRectF(0, 0, frame.page.width(), topBandHeight), rgb(0.10, 0.29, 0.48));

        painter.setFont(fontOf(19, QFont::DemiBold));
        painter.setPen(rgb(0.08, 0.24, 0.39));
        painter.drawText(QPointF(headerLeft, headingBaseline), heading(source));
        painter.setFont(fontOf(10.5, QFont::Medium));
        painter.setPen(gray(0.38));
        painter.drawText(QPointF(pageLabelLeft, pageLabelBaseline), pageLabel(documentTitle, pageNumber));
        painter.setFont(fontOf(9.5, QFont::Normal));
        painter.setPen(gray(0.34));
        painter.drawText(QPointF(headerLeft, messageLineBaseline), messageText);
        painter.drawText(QPointF(headerLeft, caseLineBaseline), caseText);

        painter.save();
        painter.fillPath(panelPath, rgb(0.90, 0.95, 1.00));
        painter.restore();

        // A page takes lines while they fit in the frame; the next page goes on from the first that did not.
        painter.setPen(gray(0.12));
        qreal top = 0;
        const std::size_t first = next;
        while (next < lines.size() && top + lines[next].line.height() <= frame.text.height()) {
            lines[next].line.draw(&painter, frame.text.topLeft() + QPointF(0, top));
            top += lines[next].line.height() + lineSpacing + (lines[next].endsParagraph ? paragraphSpacing : 0);
            ++next;
        }
        // Lines remain here, so an empty page means that one line is taller than the frame.
        // Another page would not help, and the loop would make no progress.
        if (next == first) {
            painter.end();
            throwStorage("短信正文无法完成 PDF 分页");
        }

        painter.setFont(fontOf(9, QFont::Normal));
        painter.setPen(gray(0.48));
        painter.drawText(QPointF(headerLeft, frame.page.height() - footerBaselineFromBottom), footer(source));

        // Tested before the page limit, so a body that ends exactly on the last allowed page
        // succeeds. With a limit of 3, a line left over after page 3 throws and no partial PDF is
        // returned.
        if (next == lines.size())
            break;
        if (pageNumber == m_maximumPageCount) {
            painter.end();
            throw CourtDownloadError(CourtDownloadError::Case::responseTooLarge);
        }
    }
    // Ending the painter makes the writer finish the document, so bytes is a complete PDF only
    // after this. The stamp has to come later.
    painter.end();
    buffer.close();
    // The writer stamps the time of drawing; the message's own time makes a re-render of the same
    // message byte for byte the same, so staging and archiving see it as a duplicate.
    std::optional<QByteArray> stamped = PdfCreationStamp::apply(bytes, receivedAt);
    if (!stamped)
        throwStorage("无法写入 PDF 文档信息");
    return *stamped;
}
