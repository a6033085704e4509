/*
 * Renders court text messages into PDF files in a temporary staging root, then opens those files
 * again to check their pages and text. The fixture's render waits for the asynchronous work to
 * end, and openStaged turns its result into a readable document. Message, task id and receiving
 * time are fixed, so names and digests can be compared between runs. The staging root does not
 * exist until something is staged, which lets the refusal tests show that nothing was written.
 */
#include "documents/NativeCourtMessagePDFRenderer.h"
#include "model/CourtDownloadError.h"
#include "platform/pdf/PdfDocument.h"

#include "common/AwaitTask.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {
const QUuid taskID(QStringLiteral("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}"));
// 2024-03-01 08:30:00 in Shanghai.
const QDateTime receivedAt(QDate(2024, 3, 1), QTime(0, 30), QTimeZone::utc());
// The staged file takes its name from this title: 传票 becomes 传票（短信送达）.pdf.
const QString title = QStringLiteral("传票");
// Starts and ends with blank lines and has blanks inside.
const QString noticeBody = QStringLiteral(
    "\n\n  【上海市浦东新区人民法院】张三：本院受理原告李四诉被告张三民间借贷纠纷一案，案号（2024）沪0115民初12345号。\n"
    "\n"
    "请于2024年4月8日上午9时30分到本院第十八法庭出庭。  \n\n");

// Text read from a PDF is broken where the layout broke it, not where the message did. Removing
// the blanks on both sides lets the two be compared.
QString withoutBlanks(const QString &text)
{
    QString result = text;
    return result.remove(QRegularExpression(QStringLiteral("\\s")));
}

// An exception of another type passes through. If nothing is thrown, the failure is recorded here
// and the empty value stops the caller at its own assertion.
std::optional<CourtDownloadError> courtErrorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const CourtDownloadError &error) {
        return error;
    }
    ADD_FAILURE() << "no court download error was thrown";
    return std::nullopt;
}

class NativeCourtMessagePDFRendererTest : public testing::Test
{
protected:
    // The zone given here is UTC, yet the page shows Shanghai time: 00:30 UTC is printed as
    // 08:30:00. The UTC zone shows in the stamp of a conflict copy's name.
    NativeCourtMessagePDFRenderer renderer(int maximumPageCount = NativeCourtMessagePDFRenderer::defaultMaximumPageCount) const
    {
        return NativeCourtMessagePDFRenderer(SecurePDFStager(stagingRoot), QTimeZone::utc(), maximumPageCount);
    }

    // Court and case number are left out, so the page carries the wording for unknown values. The
    // renderer is held by value and lives until awaitTask has returned.
    CourtDocumentDownloadResult render(const QString &body, NativeCourtMessagePDFRenderer rendering) const
    {
        return awaitTask(
            rendering.render(taskID, -42, receivedAt, QStringLiteral("12368"), std::nullopt, std::nullopt, title, body));
    }

    // Returns null unless the result holds exactly one document with a path, so callers assert on
    // the pointer before they use it.
    static std::unique_ptr<PdfDocument> openStaged(const CourtDocumentDownloadResult &result)
    {
        if (result.documents.size() != 1 || !result.documents[0].localPath)
            return nullptr;
        return PdfDocument::open(*result.documents[0].localPath);
    }

    // A body of numbered paragraphs, long enough for several pages.
    static QString numberedBody(int paragraphCount)
    {
        // The numbers are padded to four digits, as in 第0007段, which gives each paragraph a marker
        // of the same length to search for.
        QStringList paragraphs;
        for (int index = 1; index <= paragraphCount; ++index)
            paragraphs.append(QStringLiteral("第%1段：本院依法送达诉讼文书，请当事人按时到庭参加诉讼。").arg(index, 4, 10, QLatin1Char('0')));
        return paragraphs.join(QLatin1Char('\n'));
    }

    QTemporaryDir home;
    // Has to follow home, whose path it uses: members are initialised in the order of their
    // declaration.
    QString stagingRoot = home.path() + QStringLiteral("/DownloadStaging");
};

TEST_F(NativeCourtMessagePDFRendererTest, DrawsAnA4PageWithTheHeaderTheBodyAndTheFooter)
{
    const CourtDocumentDownloadResult result = render(noticeBody, renderer());

    ASSERT_EQ(result.documents.size(), 1);
    EXPECT_EQ(result.documents[0].name, QStringLiteral("传票（短信送达）.pdf"));
    EXPECT_TRUE(result.duplicateNames.isEmpty());
    EXPECT_EQ(result.totalBytes, QFileInfo(*result.documents[0].localPath).size());

    const std::unique_ptr<PdfDocument> pdf = openStaged(result);
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->pageCount(), 1);
    // A4 is 210 × 297 mm, which at 72 points to the inch is about 595.3 × 841.9 points. The
    // tolerance of one point leaves room for rounding.
    EXPECT_NEAR(pdf->pageSizePoints(0).width(), 595.2, 1.0);
    EXPECT_NEAR(pdf->pageSizePoints(0).height(), 841.8, 1.0);
    EXPECT_EQ(pdf->creator(), QStringLiteral("泰萨伦"));

    const QString text = withoutBlanks(pdf->pageText(0));
    // The expected texts are written without blanks because the page text has lost its own: the
    // label 传票 · 第 1 页 is looked for as 传票·第1页.
    for (const QString &expected :
         {QStringLiteral("12368法院送达短信"), QStringLiteral("传票·第1页"), QStringLiteral("发件人：12368"),
          QStringLiteral("接收时间：2024年03月01日08:30:00"), QStringLiteral("短信行号：-42"),
          QStringLiteral("法院：未识别"), QStringLiteral("案号：未识别"),
          QStringLiteral("由泰萨伦从本机12368短信正文生成；正文未改写。"),
          withoutBlanks(noticeBody)}) {
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\nin\n" << text.toStdString();
    }
}

// A missing value and an empty one differ: the missing court reads 未识别, while an empty string
// leaves its place blank.
TEST_F(NativeCourtMessagePDFRendererTest, HeaderTextsFollowTheFixedWording)
{
    EXPECT_EQ(NativeCourtMessagePDFRenderer::caseLine(std::nullopt, std::nullopt), QStringLiteral("法院：未识别    案号：未识别"));
    EXPECT_EQ(NativeCourtMessagePDFRenderer::caseLine(QString(), QStringLiteral("（2024）沪0115民初1号")),
              QStringLiteral("法院：    案号：（2024）沪0115民初1号"));
    EXPECT_EQ(NativeCourtMessagePDFRenderer::messageLine(QStringLiteral("12368"), receivedAt, -7),
              QStringLiteral("发件人：12368    接收时间：2024年03月01日 08:30:00    短信行号：-7"));
    EXPECT_EQ(NativeCourtMessagePDFRenderer::pageLabel(title, 12), QStringLiteral("传票 · 第 12 页"));
}

// The ideographic space U+3000 counts as blank as well, so this body has nothing to draw. The
// missing staging root shows that the refusal came before any file was made.
TEST_F(NativeCourtMessagePDFRendererTest, ABlankBodyIsRefusedBeforeAnythingIsDrawn)
{
    const std::optional<CourtDownloadError> error = courtErrorOf([&] { render(QStringLiteral(" \n\u3000\n\t"), renderer()); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->errorCase(), CourtDownloadError::Case::taskNotReady);
    EXPECT_FALSE(QFileInfo::exists(stagingRoot));
}

TEST_F(NativeCourtMessagePDFRendererTest, ALongMessageContinuesOnFurtherPagesWithoutLosingOrRepeatingText)
{
    constexpr int paragraphCount = 120;
    // The 320 characters after the address have no blank among them and are wider than a line, so
    // the text has to be broken inside a word.
    const QString unbroken = QStringLiteral("https://zxfw.court.gov.cn/zxfw/#/") + QStringLiteral("0123456789abcdef").repeated(20);
    const QString body = numberedBody(paragraphCount) + QLatin1Char('\n') + unbroken;
    const std::unique_ptr<PdfDocument> pdf = openStaged(render(body, renderer()));
    ASSERT_TRUE(pdf);
    ASSERT_GE(pdf->pageCount(), 3);

    QString bodyText;
    for (int page = 0; page < pdf->pageCount(); ++page) {
        const QString text = withoutBlanks(pdf->pageText(page));
        EXPECT_TRUE(text.contains(NativeCourtMessagePDFRenderer::heading().remove(QLatin1Char(' '))));
        EXPECT_TRUE(text.contains(QStringLiteral("传票·第%1页").arg(page + 1))) << page;
        EXPECT_TRUE(text.contains(QStringLiteral("短信行号：-42")));
        EXPECT_TRUE(text.contains(withoutBlanks(NativeCourtMessagePDFRenderer::footer())));
        EXPECT_NEAR(pdf->pageSizePoints(page).height(), 841.8, 1.0);
        // Headers and footers are collected too. They do not disturb the count, since a page label
        // ends in 页 and a paragraph marker in 段.
        bodyText += text;
    }
    for (int index = 1; index <= paragraphCount; ++index) {
        const QString marker = QStringLiteral("第%1段").arg(index, 4, 10, QLatin1Char('0'));
        // Zero would mean a paragraph lost at a page break, and two would mean one drawn again on
        // the next page.
        EXPECT_EQ(bodyText.count(marker), 1) << marker.toStdString();
    }
    // Every paragraph comes after the one before it.
    qsizetype position = 0;
    for (int index = 1; index <= paragraphCount; ++index) {
        const qsizetype found = bodyText.indexOf(QStringLiteral("第%1段").arg(index, 4, 10, QLatin1Char('0')));
        EXPECT_GT(found, position);
        position = found;
    }
    // Matches across line breaks because those were removed as blanks. Header or footer text in
    // between would break the match.
    EXPECT_TRUE(bodyText.contains(unbroken));
}

TEST_F(NativeCourtMessagePDFRendererTest, TextLeftAfterTheLastAllowedPageIsRefused)
{
    const QString body = numberedBody(60);
    const std::unique_ptr<PdfDocument> unlimited = openStaged(render(body, renderer()));
    ASSERT_TRUE(unlimited);
    // The page count is measured first and not written down, as it depends on how the text is laid
    // out. At least two pages are needed so that one less is still a limit of one or more.
    const int pages = unlimited->pageCount();
    ASSERT_GE(pages, 2);
    // Without this the next rendering would meet the earlier file, and the last check could not
    // tell whether the refused one had written anything.
    QDir(stagingRoot).removeRecursively();

    const std::unique_ptr<PdfDocument> exact = openStaged(render(body, renderer(pages)));
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->pageCount(), pages);
    QDir(stagingRoot).removeRecursively();

    // A limit equal to the page count is accepted and one page less is refused. The text is not
    // cut short to fit.
    const std::optional<CourtDownloadError> error = courtErrorOf([&] { render(body, renderer(pages - 1)); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->errorCase(), CourtDownloadError::Case::responseTooLarge);
    EXPECT_FALSE(QFileInfo::exists(stagingRoot));
}

TEST_F(NativeCourtMessagePDFRendererTest, RenderingTheSameMessageAgainIsADuplicate)
{
    const CourtDocumentDownloadResult first = render(noticeBody, renderer());
    // Past the next whole second, which a clock-stamped file would carry.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    // Equal digests mean that the time of rendering leaves no trace in the file. Only then can the
    // stager recognise the second file as a duplicate and keep one.
    const CourtDocumentDownloadResult second = render(noticeBody, renderer());

    ASSERT_EQ(second.documents.size(), 1);
    EXPECT_EQ(second.documents[0].name, first.documents[0].name);
    EXPECT_EQ(second.documents[0].sha256, first.documents[0].sha256);
    EXPECT_EQ(second.duplicateNames, QStringList{first.documents[0].name});
    EXPECT_EQ(QDir(SecurePDFStager(stagingRoot).taskFolderPath(taskID)).entryList(QDir::Files).size(), 1);
}

TEST_F(NativeCourtMessagePDFRendererTest, ADifferentFileUnderTheNameLeavesTheConflictCopyAsTheDocument)
{
    const QString taskFolder = SecurePDFStager(stagingRoot).taskFolderPath(taskID);
    // Takes the very name the message will get, but with other bytes, so it is a conflict and not
    // a duplicate.
    writeTestFile(taskFolder + QStringLiteral("/传票（短信送达）.pdf"), "%PDF-1.4\nsomething else\n");

    const CourtDocumentDownloadResult result = render(noticeBody, renderer());

    ASSERT_EQ(result.documents.size(), 1);
    // The stamp is the receiving time in the renderer's zone: 2024-03-01 00:30:00 UTC gives
    // 20240301-003000. The file that was there first keeps its name and its bytes.
    EXPECT_EQ(result.documents[0].name, QStringLiteral("传票（短信送达）-20240301-003000.pdf"));
    EXPECT_TRUE(result.duplicateNames.isEmpty());
    EXPECT_EQ(readTestFile(taskFolder + QStringLiteral("/传票（短信送达）.pdf")), QByteArray("%PDF-1.4\nsomething else\n"));
}
}
