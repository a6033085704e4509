/*
 * Renders lines of text onto one A4 page, either as PDF text or as a picture of text. Both ways
 * share setUpWriter() and drawLines(); the picture is painted in memory first and then stretched
 * over the page. A PDF that cannot be started fails the test through ASSERT_TRUE, which leaves
 * only the writing function.
 */
#include "SummonsPdfWriter.h"

#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

namespace {
const QString fontFamily = QStringLiteral("WenQuanYi Micro Hei");

// Draws the lines top to bottom inside the rectangle, a title-sized first line when asked.
void drawLines(QPainter &painter, const QRect &area, const QStringList &lines, int pixelSize)
{
    QFont font(fontFamily);
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The baselines lie two font sizes apart: with an area top of 250 and 50 pixels they are at
    // 350, 450 and so on. Lines are not wrapped.
    const int lineHeight = pixelSize * 2;
    int y = area.top() + lineHeight;
    for (const QString &line : lines) {
        painter.drawText(QPoint(area.left(), y), line);
        y += lineHeight;
    }
}

void setUpWriter(QPdfWriter &writer)
{
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    // Without margins, width() and height() span the whole sheet, so the callers inset the text
    // themselves.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setCreator(QStringLiteral("tests"));
}
}

void SummonsPdfWriter::writeTextLayer(const QString &path, const QStringList &lines)
{
    QPdfWriter writer(path);
    setUpWriter(writer);
    QPainter painter(&writer);
    ASSERT_TRUE(painter.isActive()) << path.toStdString();
    const QRect page(0, 0, writer.width(), writer.height());
    // 300 dpi: 50 pixels are 12 points.
    drawLines(painter, page.adjusted(250, 250, -250, -250), lines, 50);
    painter.end();
}

void SummonsPdfWriter::writeImageOnly(const QString &path, const QStringList &lines)
{
    // A4 at 200 dpi, like a scanner's output.
    QImage scan(1654, 2339, QImage::Format_RGB32);
    scan.fill(Qt::white);
    {
        // This painter has to end before the image is drawn into the PDF, hence the inner scope.
        QPainter imagePainter(&scan);
        imagePainter.setRenderHint(QPainter::TextAntialiasing);
        drawLines(imagePainter, scan.rect().adjusted(160, 160, -160, -160), lines, 48);
    }
    QPdfWriter writer(path);
    setUpWriter(writer);
    QPainter painter(&writer);
    ASSERT_TRUE(painter.isActive()) << path.toStdString();
    painter.drawImage(QRect(0, 0, writer.width(), writer.height()), scan);
    painter.end();
}
