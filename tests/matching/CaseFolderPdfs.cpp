/*
 * Draws the PDFs that the case-folder tests read, in memory and returned as bytes. textPdf puts
 * real text on the page, while scannedPdf paints the lines into an image first and places that
 * image on the page; both set up their writer through setUp, so page size and resolution agree.
 */
#include "CaseFolderPdfs.h"

#include "common/TestSupport.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

namespace {
const QString fontFamily = QStringLiteral("WenQuanYi Micro Hei");

// Called before a painter is opened, so the settings hold from the first page. Without margins the
// drawing area is the whole sheet.
void setUp(QPdfWriter &writer)
{
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(150);
    writer.setCreator(QStringLiteral("tessarune tests"));
}
}

namespace CaseFolderPdfs {
QByteArray textPdf(const QStringList &pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the painter and then the writer, which completes the document. The
        // bytes are whole only after that.
        QPdfWriter writer(&buffer);
        setUp(writer);
        QPainter painter(&writer);
        QFont font(fontFamily);
        font.setPointSize(12);
        painter.setFont(font);
        for (qsizetype index = 0; index < pages.size(); ++index) {
            // The writer already starts on a first page, so a new one is needed only from the
            // second entry on.
            if (index > 0)
                writer.newPage();
            const QRect area(100, 100, writer.width() - 200, writer.height() - 200);
            painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, pages[index]);
        }
    }
    return bytes;
}

QByteArray scannedPdf(const QStringList &lines, const QString &textLayer)
{
    // 150 dpi A4, with text at the size of printed body text.
    QImage image(1240, 1754, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QFont font(fontFamily);
        font.setPixelSize(36);
        painter.setFont(font);
        painter.setPen(Qt::black);
        int baseline = 240;
        // Baselines run 240, 330, 420 and so on, so 17 lines fit: the last is at 1680, and the
        // next, at 1770, would fall below the image.
        for (const QString &line : lines) {
            painter.drawText(QPoint(120, baseline), line);
            baseline += 90;
        }
    }

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        setUp(writer);
        QPainter painter(&writer);
        // The image is as large as the page at 150 dpi, so it is placed at about its own size and
        // the glyphs stay sharp enough to recognise.
        painter.drawImage(QRect(0, 0, writer.width(), writer.height()), image);
        if (!textLayer.isEmpty()) {
            QFont font(fontFamily);
            font.setPointSize(6);
            painter.setFont(font);
            painter.drawText(QPoint(60, writer.height() - 40), textLayer);
        }
    }
    return bytes;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    writeTestFile(path, bytes);
}
}
