/*
 * Writes small PDFs with QPdfWriter and reads them back through PdfDocument: one carries a line of
 * text, the other carries the same line only as a picture. Each test writes its file into a
 * temporary folder of its own and compares what it reads with the shared case line. The text
 * document is read first on one thread and then on sixteen at once. The picture document must
 * yield no text, so its page is rendered and handed to TextRecognizer instead.
 */
#include "platform/ocr/TextRecognizer.h"
#include "platform/pdf/PdfDocument.h"

#include "common/TestSupport.h"
#include "platform/core/TextRules.h"

#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

namespace {
const char *const caseLine = "（2024）京0105民初12345号";

void writeTextPdf(const QString &path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setCreator(QStringLiteral("泰萨伦"));
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 14));
    painter.drawText(QPointF(200, 400), QString::fromUtf8(caseLine));
}

void writeImageOnlyPdf(const QString &path)
{
    QImage page(1654, 600, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        // The inner scope ends this painter before the image is drawn into the PDF below.
        QPainter painter(&page);
        QFont font(QStringLiteral("WenQuanYi Micro Hei"));
        font.setPixelSize(56);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(80, 300), QString::fromUtf8(caseLine));
    }
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 200 dots per inch one image pixel is one unit of the page: 1654 / 200 is 8.27 inches, the
    // width of A4.
    writer.setResolution(200);
    QPainter painter(&writer);
    painter.drawImage(QPointF(0, 0), page);
}
}

TEST(PdfDocumentTest, ReadsTextSizeAndAttributes)
{
    QTemporaryDir root;
    const QString path = root.path() + QStringLiteral("/text.pdf");
    writeTextPdf(path);
    const std::unique_ptr<PdfDocument> document = PdfDocument::open(path);
    ASSERT_TRUE(document);
    EXPECT_FALSE(document->isLocked());
    EXPECT_EQ(document->pageCount(), 1);
    EXPECT_TRUE(document->pageText(0).contains(QString::fromUtf8(caseLine)));
    // A4 is 210 by 297 mm, which at 72 points per inch is 595.3 by 841.9.
    EXPECT_NEAR(document->pageSizePoints(0).width(), 595, 1);
    EXPECT_NEAR(document->pageSizePoints(0).height(), 842, 1);
    EXPECT_EQ(document->creator(), QStringLiteral("泰萨伦"));
    // The only page has index 0; an index past the end gives empty text.
    EXPECT_TRUE(document->pageText(1).isEmpty());
    EXPECT_FALSE(document->renderPage(0, 72).isNull());
    // Recognition reads the resolution from the image, so the image must carry the one it was drawn at.
    const QImage rendered = document->renderPage(0, 239);
    // The image keeps whole dots per metre, so 239 per inch comes back as about 238.99, hence the
    // tolerance.
    EXPECT_NEAR(rendered.dotsPerMeterX() * 0.0254, 239, 0.5);
    EXPECT_NEAR(rendered.dotsPerMeterY() * 0.0254, 239, 0.5);

    EXPECT_FALSE(PdfDocument::openData("not a pdf"));
}

// Run alone in its process, as the test runner does, these are the process's first pages: poppler
// makes state they share when it draws its first page, and two threads doing so at once used to
// corrupt the heap now and then.
TEST(PdfDocumentTest, FirstPagesDrawnOnManyThreadsAtOnceAllReadTheirText)
{
    QTemporaryDir root;
    const QString path = root.path() + QStringLiteral("/text.pdf");
    writeTextPdf(path);
    constexpr int threadCount = 16;
    std::vector<std::unique_ptr<PdfDocument>> documents;
    for (int index = 0; index < threadCount; ++index)
        documents.push_back(PdfDocument::open(path));
    // The documents are opened beforehand and the latch lets go once all sixteen threads have
    // arrived, so the first drawings coincide.
    std::latch start(threadCount);
    std::vector<QString> texts(threadCount);
    std::vector<std::thread> threads;
    for (int index = 0; index < threadCount; ++index) {
        threads.emplace_back([&, index] {
            start.arrive_and_wait();
            // The vector has its full size already and each thread writes only its own element, so
            // no lock is needed; the texts are read after the joins.
            texts[size_t(index)] = documents[size_t(index)]->pageText(0);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (const QString &text : texts)
        EXPECT_TRUE(text.contains(QString::fromUtf8(caseLine)));
}

TEST(TextRecognizerTest, ReadsAnImageOnlyPage)
{
    ASSERT_TRUE(TextRecognizer::isAvailable()) << "tesseract chi_sim+eng data missing";
    QTemporaryDir root;
    const QString path = root.path() + QStringLiteral("/scan.pdf");
    writeImageOnlyPdf(path);
    const std::unique_ptr<PdfDocument> document = PdfDocument::open(path);
    ASSERT_TRUE(document);
    // With no text in the file, the digits found below can only come from recognition.
    EXPECT_TRUE(TextRules::isBlank(document->pageText(0)));
    const QString recognized = TextRecognizer::recognize(document->renderPage(0, 300));
    // Recognition may put blanks between characters, which would split the digit runs looked for
    // here.
    const QString compact = TextRules::withoutWhitespace(recognized);
    EXPECT_TRUE(compact.contains(QStringLiteral("0105"))) << recognized.toStdString();
    EXPECT_TRUE(compact.contains(QStringLiteral("12345"))) << recognized.toStdString();
}
