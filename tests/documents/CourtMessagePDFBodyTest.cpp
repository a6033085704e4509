/*
 * Checks that a court message rendered to a PDF can be read back as exactly the text that went in.
 * Each body goes through NativeCourtMessagePDFRenderer into a staging folder, is opened again as a
 * PdfDocument and handed to CourtMessagePDFBody. The renderer also receives a sender, a court, a
 * case number and a title, so a match shows that none of them leaks into the body. A last test
 * makes sure that another PDF is not mistaken for a rendered message.
 */
#include "documents/CourtMessagePDFBody.h"
#include "documents/NativeCourtMessagePDFRenderer.h"
#include "platform/pdf/PdfDocument.h"

#include "common/AwaitTask.h"
#include "common/SummonsPdfWriter.h"
#include "common/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// 2025-09-20 05:40 in Shanghai.
const QDateTime receivedAt(QDate(2025, 9, 19), QTime(21, 40), QTimeZone::utc());

struct BodyRow {
    const char *name;
    QString body;
};

// The day is index % 28 + 1, so it runs from 1 to 28 and is valid in March: paragraph 27 gets day
// 28, paragraph 28 day 1. The changing numbers make a lost, doubled or swapped paragraph show in
// the comparison.
QString numberedParagraphs(int count)
{
    QStringList paragraphs;
    for (int index = 1; index <= count; ++index)
        paragraphs.append(QStringLiteral("第%1段：本院依法送达诉讼文书，请当事人于2026年3月%2日9时30分准时到庭参加诉讼。")
                              .arg(index)
                              .arg(index % 28 + 1));
    return paragraphs.join(QLatin1Char('\n'));
}

// Line ends are the hard part: a wrap made by the layout must vanish on reading, while a line
// break of the message must stay.
const BodyRow bodyRows[] = {
    {.name = "oneShortLine", .body = QStringLiteral("张三：本院定于2026年3月5日9时30分开庭。")},
    {.name = "oneLongParagraphWrapsInsideDates",
     .body = QStringLiteral("【北京市朝阳区人民法院】张三：你好，原告李四诉被告张三民间借贷纠纷一案（(2025)京0105民初7001号），"
                            "本院定于2026年3月5日9时30分在本院第三法庭开庭审理，请准时到庭。逾期不到庭的，本院将依法缺席判决。")},
    {.name = "labelledLines",
     .body = QStringLiteral("案号：（2025）京0105民初7001号\n开庭时间：2026年3月20日 9:30\n开庭地点：第三法庭")},
    // The first paragraph's wraps show how far apart the lines of one paragraph stand.
    {.name = "paragraphThatFillsItsLastLine",
     .body = QStringLiteral("本院依法送达诉讼文书，请当事人按时到庭参加诉讼。本院依法送达诉讼文书，请当事人按时到庭参加诉讼。\n"
                            "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一\n下一段")},
    {.name = "manyPages", .body = numberedParagraphs(120)},
};

class CourtMessagePDFBodyTest : public testing::TestWithParam<BodyRow>
{
protected:
    std::unique_ptr<PdfDocument> rendered(const QString &body, DeliveryTaskSource source) const
    {
        // The stager works below m_home, so the file is still there when it is opened.
        NativeCourtMessagePDFRenderer renderer(SecurePDFStager(m_home.path() + QStringLiteral("/staging")));
        const CourtDocumentDownloadResult result = awaitTask(
            renderer.render(QUuid::createUuid(), 7001, receivedAt, QStringLiteral("12368"), QStringLiteral("北京市朝阳区人民法院"),
                            QStringLiteral("（2025）京0105民初7001号"), QStringLiteral("传票"), body, source));
        return PdfDocument::open(*result.documents.at(0).localPath);
    }

    // Each test gets its own folder, deleted with the fixture.
    QTemporaryDir m_home;
};
}

TEST_P(CourtMessagePDFBodyTest, ReadsBackExactlyTheBodyAndNothingTheAppWrote)
{
    // The source is passed on to the renderer, and the body must read back alike for both.
    for (const DeliveryTaskSource source : {DeliveryTaskSource::messages, DeliveryTaskSource::pastedText}) {
        const std::unique_ptr<PdfDocument> pdf = rendered(GetParam().body, source);
        // Stops here on a null document, which the next lines would dereference.
        ASSERT_TRUE(pdf);
        EXPECT_TRUE(CourtMessagePDFBody::isRendered(*pdf));
        EXPECT_EQ(CourtMessagePDFBody::text(*pdf, 200), GetParam().body);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, CourtMessagePDFBodyTest, testing::ValuesIn(bodyRows),
                         [](const testing::TestParamInfo<BodyRow> &info) { return info.param.name; });

TEST(CourtMessagePDFBodyMarkTest, ACourtPDFIsNotTakenForARenderedMessage)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("传票.pdf"));
    // The page holds words that a court message could hold too, so wording alone must not count as
    // the mark.
    SummonsPdfWriter::writeTextLayer(path, {QStringLiteral("传票"), QStringLiteral("应到时间：2026年3月5日 9:30")});
    const std::unique_ptr<PdfDocument> pdf = PdfDocument::open(path);
    ASSERT_TRUE(pdf);
    EXPECT_FALSE(CourtMessagePDFBody::isRendered(*pdf));
}
