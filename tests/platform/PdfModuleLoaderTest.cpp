/*
 * Loads the PDF module from a list of candidate paths and works through the entry points it hands
 * back. A two-page document made in memory is opened, merged and stamped through them, and bytes
 * that are no PDF must be refused. When no candidate is a module, loading gives no entry points at
 * all.
 */
#include "platform/pdf/PdfEntryPoints.h"
#include "platform/pdf/PdfModuleLoader.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
const QString builtModule = QStringLiteral(TESSARUNE_TEST_PDF_MODULE);

QByteArray twoPagePdf()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // Painter and writer end with this scope, since the document is complete in the buffer
        // only once painting has ended.
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawText(QPointF(100, 100), QStringLiteral("one"));
        writer.newPage();
        painter.drawText(QPointF(100, 100), QStringLiteral("two"));
    }
    return buffer.data();
}

class PdfModuleLoaderTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString missing() const { return m_folder.filePath(QStringLiteral("missing.so")); }

    QString notAModule() const
    {
        const QString path = m_folder.filePath(QStringLiteral("not-a-module.so"));
        QFile file(path);
        // ADD_FAILURE is used because the ASSERT macros return without a value and so cannot stand
        // in a function that returns one.
        if (!file.open(QIODevice::WriteOnly) || file.write("text") != 4)
            ADD_FAILURE() << "could not write " << path.toStdString();
        return path;
    }

private:
    QTemporaryDir m_folder;
};

TEST_F(PdfModuleLoaderTest, PassesOverWhatIsNoModuleAndReadsAndMergesThroughTheBuiltOne)
{
    // The two unusable candidates come first, so a result shows that the search went on past both.
    const PdfEntryPoints *module = PdfModuleLoader::load({missing(), notAModule(), builtModule});
    ASSERT_TRUE(module);
    const QByteArray pdf = twoPagePdf();
    const std::unique_ptr<PdfDocument> document = module->openData(pdf);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->pageCount(), 2);
    EXPECT_TRUE(document->pageText(1).contains(QStringLiteral("two")));
    EXPECT_FALSE(module->openData("not a pdf"));

    const std::unique_ptr<PdfPageMerging> merger = module->createPageMerger();
    ASSERT_TRUE(merger);
    EXPECT_EQ(merger->appendPages(pdf), 2);
    EXPECT_EQ(merger->appendPages("not a pdf"), std::nullopt);
    // The refused append leaves the two pages already taken as they were.
    EXPECT_EQ(merger->pageCount(), 2);
    EXPECT_TRUE(module->applyCreationStamp(pdf, QDateTime::fromSecsSinceEpoch(0)));
}

TEST_F(PdfModuleLoaderTest, WithoutTheModuleThereAreNoEntryPoints)
{
    EXPECT_FALSE(PdfModuleLoader::load({missing(), notAModule()}));
}
} // namespace
