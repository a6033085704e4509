#include "CourtMessagePDFBody.h"

#include "documents/NativeCourtMessagePDFRenderer.h"
#include "platform/pdf/PdfDocument.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace {
// A body line as drawn: its text, its top and where its last word ends.
struct DrawnLine {
    QString text {};
    qreal top = 0;
    qreal right = 0;
};

// Words that stand on one baseline make one line, read left to right.
QList<DrawnLine> drawnLines(QList<PdfTextWord> words)
{
    std::sort(words.begin(), words.end(), [](const PdfTextWord &left, const PdfTextWord &right) {
        return left.box.center().y() < right.box.center().y();
    });
    QList<QList<PdfTextWord>> rows;
    for (const PdfTextWord &word : std::as_const(words)) {
        if (!rows.isEmpty()) {
            const QRectF &last = rows.last().last().box;
            if (std::abs(word.box.center().y() - last.center().y()) < std::min(word.box.height(), last.height()) / 2) {
                rows.last().append(word);
                continue;
            }
        }
        rows.append({word});
    }
    QList<DrawnLine> lines;
    for (QList<PdfTextWord> &row : rows) {
        std::sort(row.begin(), row.end(),
                  [](const PdfTextWord &left, const PdfTextWord &right) { return left.box.left() < right.box.left(); });
        DrawnLine line{.top = std::numeric_limits<qreal>::max()};
        for (qsizetype index = 0; index < row.size(); ++index) {
            line.text += row[index].text;
            if (row[index].hasSpaceAfter && index + 1 < row.size())
                line.text += QLatin1Char(' ');
            line.top = std::min(line.top, row[index].box.top());
            line.right = std::max(line.right, row[index].box.right());
        }
        lines.append(line);
    }
    return lines;
}
}

bool CourtMessagePDFBody::isRendered(const PdfDocument &document)
{
    return document.creator() == NativeCourtMessagePDFRenderer::creator()
        && document.title().endsWith(NativeCourtMessagePDFRenderer::pdfTitle(QString()));
}

QString CourtMessagePDFBody::text(const PdfDocument &document, int maximumPageCount)
{
    // The renderer breaks a line only when the next character does not fit: a line that ends within one
    // character of the area's right edge goes on in the next. A paragraph's end also leaves a wider gap
    // before the next line, which tells a paragraph that happens to fill its last line.
    constexpr qreal edgeTolerance = NativeCourtMessagePDFRenderer::bodyPointSize + 1.5;
    constexpr qreal paragraphGapTolerance = 1.5;
    const int pageCount = std::min(document.pageCount(), maximumPageCount);
    QList<QList<DrawnLine>> pages;
    QList<QRectF> areas;
    qreal lineStep = std::numeric_limits<qreal>::max();
    for (int page = 0; page < pageCount; ++page) {
        const QRectF area = NativeCourtMessagePDFRenderer::bodyTextArea(document.pageSizePoints(page));
        const QRectF reach = area.adjusted(-4, -4, 4, 4);
        QList<PdfTextWord> inside;
        for (const PdfTextWord &word : document.pageWords(page)) {
            if (reach.contains(word.box.center()))
                inside.append(word);
        }
        const QList<DrawnLine> lines = drawnLines(inside);
        for (qsizetype index = 1; index < lines.size(); ++index)
            lineStep = std::min(lineStep, lines[index].top - lines[index - 1].top);
        pages.append(lines);
        areas.append(area);
    }

    QString body;
    bool continuesLine = false;
    for (qsizetype page = 0; page < pages.size(); ++page) {
        const QList<DrawnLine> &lines = pages[page];
        for (qsizetype index = 0; index < lines.size(); ++index) {
            if (!body.isEmpty() && !continuesLine)
                body += QLatin1Char('\n');
            body += lines[index].text;
            const bool reachesEdge = lines[index].right >= areas[page].right() - edgeTolerance;
            const bool widerGapFollows =
                index + 1 < lines.size() && lines[index + 1].top - lines[index].top > lineStep + paragraphGapTolerance;
            continuesLine = reachesEdge && !widerGapFollows;
        }
    }
    return body;
}
