/*
 * Checks what LiveCourtSummonsRecognizer makes of PDF files: which documents it accepts as a
 * summons, where each field comes from, and what reason it gives when a summons cannot go into the
 * calendar. Most tests write a PDF into the fixture's temporary folder, pass its path to the
 * recognizer and compare the summonses that come back. One full summons text and its expected
 * result are shared, so text layer, scan and odd file forms are held to the same answer. A table
 * pairs ways of writing a file with the review reason each must produce. The file has to exist
 * before recognition, because a document holds just its path.
 */
#include "hearing/LiveCourtSummonsRecognizer.h"

#include "common/SummonsPdfWriter.h"
#include "common/TestSupport.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {
QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

// Each entry becomes one line of the PDF, so the splits in the lists below are part of what is
// tested.
QStringList utf8Lines(std::initializer_list<const char *> lines)
{
    QStringList result;
    for (const char *line : lines)
        result.append(utf8(line));
    return result;
}

// A summons laid out the way courts print them.
const QStringList courtSummons = utf8Lines({
    "北京市朝阳区人民法院",
    "传　票",
    "案号：（2024）京0105民初12345号",
    "案由：民间借贷纠纷",
    "被传唤人：张三",
    "住所：北京市朝阳区建国路1号",
    "传唤事由：开庭",
    "应到时间：2024年3月5日 14：30",
    "应到处所：第一法庭",
    "注意事项：被传唤人必须准时到达应到处所。",
    "承办法官：李明",
    "书记员：王芳",
    "联系电话：010-12345678",
    "联系地址：北京市朝阳区朝阳路100号",
});

// 14:30 in Shanghai written as UTC, eight hours earlier. The comparison is by instant, so the zone
// the recognizer attaches to its result does not matter.
QDateTime marchFifthHalfPastTwo()
{
    return QDateTime(QDate(2024, 3, 5), QTime(6, 30), QTimeZone::utc());
}

// Every field the court summons above yields.
CourtSummonsInformation expectedCourtSummons(const DeliveryDocument &document, SummonsTextSource source)
{
    // reviewReason is left out on purpose of the comparison: since whole objects are compared, a
    // summons that carries any reason does not match.
    return CourtSummonsInformation{
        .id = document.id,
        .documentName = document.name,
        .sourcePDFPath = document.localPath,
        .textSource = source,
        .caseNumber = utf8("（2024）京0105民初12345号"),
        .cause = utf8("民间借贷纠纷"),
        .summonedPerson = utf8("张三"),
        .hearingPurpose = utf8("开庭"),
        .startAt = marchFifthHalfPastTwo(),
        .venue = utf8("第一法庭"),
        .courtName = utf8("北京市朝阳区人民法院"),
        .judge = utf8("李明"),
        .clerk = utf8("王芳"),
        .phone = utf8("010-12345678"),
        .courtAddress = utf8("北京市朝阳区朝阳路100号"),
    };
}
}

class LiveCourtSummonsRecognizerTest : public testing::Test
{
protected:
    // A document for a file in the test folder; the file itself is written by the test.
    DeliveryDocument document(const char *name) const
    {
        // The fresh id lets a test tell which of several documents a summons came from.
        const QString fileName = utf8(name);
        return DeliveryDocument{.id = QUuid::createUuid(), .name = fileName, .localPath = m_folder.filePath(fileName)};
    }

    DeliveryDocument textDocument(const char *name, const QStringList &lines) const
    {
        // The path can be dereferenced without a check, as document() always sets it.
        const DeliveryDocument made = document(name);
        SummonsPdfWriter::writeTextLayer(*made.localPath, lines);
        return made;
    }

    QList<CourtSummonsInformation> recognize(const QList<DeliveryDocument> &documents,
                                             std::optional<QString> caseNumber = std::nullopt,
                                             std::optional<QString> courtName = std::nullopt)
    {
        // Runs an event loop until the coroutine is done, so tests can stay synchronous. Left-out
        // arguments mean the task knows neither case number nor court.
        return QCoro::waitFor(m_recognizer.recognize(documents, std::move(caseNumber), std::move(courtName)));
    }

    QTemporaryDir m_folder;
    // The second number is the longest text that is read; 120000 is far beyond any sample here, so
    // nothing is cut unless a test builds its own recognizer.
    LiveCourtSummonsRecognizer m_recognizer {30, 120000};
};

TEST_F(LiveCourtSummonsRecognizerTest, ReadsEveryFieldFromTheTextLayer)
{
    // The case number passed below differs from the printed one, and the printed one must win; the
    // task's value is just a fallback.
    const DeliveryDocument summons = textDocument("法院传票.pdf", courtSummons);
    EXPECT_EQ(recognize({summons}, utf8("（2023）京0105民初1号")),
              QList<CourtSummonsInformation>{expectedCourtSummons(summons, SummonsTextSource::embeddedText)});
}

TEST_F(LiveCourtSummonsRecognizerTest, ReadsAScannedSummonsByTextRecognition)
{
    const DeliveryDocument scan = document("传票.pdf");
    // With no text layer in the file, the same fields have to come out of the page image. The
    // document's name says it is a summons, which matters: a scan under another name is left out,
    // as a later test shows.
    SummonsPdfWriter::writeImageOnly(*scan.localPath, courtSummons);
    EXPECT_EQ(recognize({scan}),
              QList<CourtSummonsInformation>{expectedCourtSummons(scan, SummonsTextSource::opticalCharacterRecognition)});
}

TEST_F(LiveCourtSummonsRecognizerTest, ShortTextLayerOfASummonsGoesToTextRecognition)
{
    // 19 characters, the inner blank included: too short to trust as a text layer.
    const DeliveryDocument shortLayer = textDocument("传票一.pdf", {utf8("应到时间2024年3月5日 14:30")});
    // The colon brings it to 20 characters, one more than the document above, and that is enough
    // to be read as embedded text. Both ways must arrive at the same time.
    const DeliveryDocument longEnough = textDocument("传票二.pdf", {utf8("应到时间：2024年3月5日 14:30")});
    const QList<CourtSummonsInformation> summonses = recognize({shortLayer, longEnough});
    ASSERT_EQ(summonses.size(), 2);
    EXPECT_EQ(summonses[0].textSource, SummonsTextSource::opticalCharacterRecognition);
    EXPECT_EQ(summonses[0].startAt, marchFifthHalfPastTwo());
    EXPECT_EQ(summonses[1].textSource, SummonsTextSource::embeddedText);
    EXPECT_EQ(summonses[1].startAt, marchFifthHalfPastTwo());
}

TEST_F(LiveCourtSummonsRecognizerTest, OtherDocumentsCountOnlyWhenTheirTextReadsLikeASummons)
{
    // Mentions a summons in the middle of a sentence but has neither the title nor a hearing time,
    // so the word alone must not qualify it.
    const DeliveryDocument judgment = textDocument("判决书.pdf", utf8Lines({
        "北京市朝阳区人民法院", "民事判决书", "（2024）京0105民初12345号", "原告张三与被告李四民间借贷纠纷一案，",
        "请携带本传票复印件。", "本判决为终审判决。"}));
    // Neither name nor spelling is plain here: the file is called a notice, and blanks split both
    // the title and the label. The text must still be recognised as a summons.
    const DeliveryDocument notice = textDocument("通知.pdf", utf8Lines({
        "北京市朝阳区人民法院", "传 票", "案号：（2024）京0105民初12345号", "应 到 时 间：2024年3月5日14时30分"}));
    // Holds a complete summons, but only as an image and under a name that does not say so. It has
    // no text to judge by, so it is dropped.
    DeliveryDocument scan = document("开庭材料.pdf");
    SummonsPdfWriter::writeImageOnly(*scan.localPath, courtSummons);

    const QList<CourtSummonsInformation> summonses = recognize({judgment, notice, scan});
    ASSERT_EQ(summonses.size(), 1);
    EXPECT_EQ(summonses[0].id, notice.id);
    EXPECT_EQ(summonses[0].textSource, SummonsTextSource::embeddedText);
    EXPECT_EQ(summonses[0].caseNumber, utf8("（2024）京0105民初12345号"));
    EXPECT_EQ(summonses[0].startAt, marchFifthHalfPastTwo());
    EXPECT_EQ(summonses[0].reviewReason, std::nullopt);
}

TEST_F(LiveCourtSummonsRecognizerTest, FallbacksFillUnlabelledFields)
{
    // Only the telephone and the clerk have labels. The other values must be found by their form
    // or position, while the person appears both in the file name and after 被告. The clerk's value
    // has to stop at the semicolon, and the words after it must not replace the telephone number.
    const DeliveryDocument summons = textDocument("传票（张三）.pdf", utf8Lines({
        "传票", "（2024）京0105民初7号", "原告李四诉被告张三", "民间借贷纠纷一案", "开庭", "2024-03-05 14:30",
        "联系电话：010-1", "第三法庭", "书记员：王芳；电话另行通知"}));
    const QList<CourtSummonsInformation> summonses = recognize({summons}, std::nullopt, utf8(" 北京互联网法院\n"));
    ASSERT_EQ(summonses.size(), 1);
    // The court is absent from the page and comes from the task with its outer blank and newline
    // removed. Judge and court address are not listed, so they must stay empty.
    const CourtSummonsInformation expected{
        .id = summons.id,
        .documentName = summons.name,
        .sourcePDFPath = summons.localPath,
        .textSource = SummonsTextSource::embeddedText,
        .caseNumber = utf8("（2024）京0105民初7号"),
        .cause = utf8("民间借贷纠纷一案"),
        .summonedPerson = utf8("张三"),
        .hearingPurpose = utf8("开庭"),
        .startAt = marchFifthHalfPastTwo(),
        .venue = utf8("第三法庭"),
        .courtName = utf8("北京互联网法院"),
        .clerk = utf8("王芳"),
        .phone = utf8("010-1"),
    };
    EXPECT_EQ(summonses[0], expected);
}

TEST_F(LiveCourtSummonsRecognizerTest, LimitsCutTheTextBeforeTheHearingTime)
{
    // As written above, the case number line ends at character 35 and the lines before 传唤事由 add up
    // to 65. A limit of 60 therefore keeps the case number and loses the hearing time.
    LiveCourtSummonsRecognizer limited(30, 60);
    EXPECT_EQ(limited.maximumTextLength(), 60);
    const DeliveryDocument summons = textDocument("传票.pdf", courtSummons);
    const QList<CourtSummonsInformation> summonses = QCoro::waitFor(limited.recognize({summons}, std::nullopt, std::nullopt));
    ASSERT_EQ(summonses.size(), 1);
    EXPECT_EQ(summonses[0].caseNumber, utf8("（2024）京0105民初12345号"));
    EXPECT_EQ(summonses[0].startAt, std::nullopt);
    // The cut shows up as an ordinary missing time, and the case number is not listed as missing
    // because it was read before the limit.
    EXPECT_EQ(summonses[0].reviewReason, utf8("传票缺少明确的开庭日期和时间，未自动写入日历。"));
}

TEST_F(LiveCourtSummonsRecognizerTest, NoQualifyingDocumentGivesNothing)
{
    EXPECT_TRUE(recognize({}).isEmpty());
    // No path and no summons in the name: such a document leaves no trace in the result.
    const DeliveryDocument judgment{.id = QUuid::createUuid(), .name = utf8("判决书.pdf")};
    EXPECT_TRUE(recognize({judgment}).isEmpty());
}

TEST_F(LiveCourtSummonsRecognizerTest, SummonsWithoutLocalFileIsKeptForReview)
{
    // The name alone marks it as a summons, so it is reported with a reason instead of being
    // dropped. As no text is read, the person comes from the parentheses in the name.
    const DeliveryDocument summons{.id = QUuid::createUuid(), .name = utf8("法院传票（王五）.pdf")};
    const QList<CourtSummonsInformation> summonses = recognize({summons}, utf8(" （2024）京0105民初1号 "), utf8(""));
    // The task's case number keeps its outer blanks on this path, unlike in the tests where a text
    // was read and the task's values are trimmed.
    const CourtSummonsInformation expected{
        .id = summons.id,
        .documentName = summons.name,
        .caseNumber = utf8(" （2024）京0105民初1号 "),
        .summonedPerson = utf8("王五"),
        .courtName = utf8(""),
        .reviewReason = utf8("传票缺少本地 PDF 路径，无法识别开庭时间。"),
    };
    EXPECT_EQ(summonses, QList<CourtSummonsInformation>{expected});
}

struct ReviewRow {
    const char *name;
    // Decides the extension the recognizer sees. All rows use a name that says summons, since
    // failures of other documents are not reported.
    const char *documentName;
    // Writes the file at `path`; the summons' review reason must start with `reason`.
    void (*write)(const QString &path);
    const char *reason; // nullptr: no review reason
};

namespace {
void writeSummons(const QString &path)
{
    SummonsPdfWriter::writeTextLayer(path, courtSummons);
}

void writeSummonsBehindLink(const QString &path)
{
    // The target is a readable summons in the same folder, which leaves the link itself as the
    // sole ground for refusal.
    const QString target = path + QStringLiteral(".target.pdf");
    SummonsPdfWriter::writeTextLayer(target, courtSummons);
    ASSERT_TRUE(QFile::link(target, path));
}

// A real summons behind `count` leading bytes.
template<qsizetype count>
void writeSummonsAfterLeadingBytes(const QString &path)
{
    // The marker "%PDF-" takes 5 bytes. Behind 1019 blanks it ends at byte 1024 and is found;
    // behind 1020 it would end at byte 1025 and the file is refused.
    SummonsPdfWriter::writeTextLayer(path, courtSummons);
    // The old content is read completely before the same path is written again, because arguments
    // are evaluated before the call.
    writeTestFile(path, QByteArray(count, ' ') + readTestFile(path));
}

void writeHeaderOnly(const QString &path)
{
    // Passes the check for the header, so the failure must come from opening the document.
    writeTestFile(path, "%PDF-1.7\nnot really a document");
}

// A real summons padded with zeros to `size` bytes; the file is sparse, so this is quick.
void writePaddedSummons(const QString &path, qint64 size)
{
    // The summons comes first and is extended afterwards; resize() fills the added part with zeros
    // and leaves the beginning readable.
    SummonsPdfWriter::writeTextLayer(path, courtSummons);
    QFile file(path);
    ASSERT_TRUE(file.resize(size));
}

void writeAtSizeLimit(const QString &path)
{
    // 100 × 1024 × 1024 bytes: a file of exactly the limit is still read, and one byte more is
    // refused.
    writePaddedSummons(path, 104857600);
}

void writeOverSizeLimit(const QString &path)
{
    writePaddedSummons(path, 104857601);
}

void writeNothing(const QString &) {}

void writeImpossibleDate(const QString &path)
{
    // February 2024 has 29 days. The date must be rejected, not rolled over into March, and with a
    // case number present the reason names just the missing time.
    SummonsPdfWriter::writeTextLayer(path, utf8Lines({"传票", "案号：（2024）京0105民初1号", "应到时间：2024年2月30日 9:30"}));
}

void writeNeitherCaseNumberNorTime(const QString &path)
{
    // The 26 characters keep this above the length at which a text layer is distrusted, so the row
    // tests missing values and not text recognition. The person is given, yet does not make up for
    // them.
    SummonsPdfWriter::writeTextLayer(path, utf8Lines({"传票", "被传唤人：张三", "应到时间：另行通知，请保持电话畅通"}));
}
}

// A null reason marks a row whose file must be read in full. The rows also show that the extension
// is compared without regard to case, and that a real PDF under .txt is refused.
const ReviewRow reviewRows[] = {
    {.name = "capitalExtension", .documentName = "传票.PDF", .write = writeSummons, .reason = nullptr},
    {.name = "atSizeLimit", .documentName = "传票.pdf", .write = writeAtSizeLimit, .reason = nullptr},
    {.name = "overSizeLimit", .documentName = "传票.pdf", .write = writeOverSizeLimit,
     .reason = "传票文字读取失败：PDF 超过 100 MB 识别上限"},
    {.name = "symbolicLink", .documentName = "传票.pdf", .write = writeSummonsBehindLink,
     .reason = "传票文字读取失败：PDF 不是安全的普通文件"},
    // The header may start anywhere in the first 1024 bytes, as for every other reader.
    {.name = "blankBeforeHeader", .documentName = "传票.pdf", .write = writeSummonsAfterLeadingBytes<1>,
     .reason = nullptr},
    {.name = "headerStartingAt1019", .documentName = "传票.pdf", .write = writeSummonsAfterLeadingBytes<1019>,
     .reason = nullptr},
    {.name = "headerStartingAt1020", .documentName = "传票.pdf", .write = writeSummonsAfterLeadingBytes<1020>,
     .reason = "传票文字读取失败：文件不是有效 PDF"},
    {.name = "notPdfExtension", .documentName = "传票.txt", .write = writeSummons,
     .reason = "传票文字读取失败：文件不是有效 PDF"},
    {.name = "headerButNoDocument", .documentName = "传票.pdf", .write = writeHeaderOnly,
     .reason = "传票文字读取失败：PDF 无法打开"},
    {.name = "missingFile", .documentName = "传票.pdf", .write = writeNothing, .reason = "传票文字读取失败：文件操作失败"},
    {.name = "impossibleDate", .documentName = "传票.pdf", .write = writeImpossibleDate,
     .reason = "传票缺少明确的开庭日期和时间，未自动写入日历。"},
    {.name = "neitherCaseNumberNorTime", .documentName = "传票.pdf", .write = writeNeitherCaseNumberNorTime,
     .reason = "传票缺少案号、明确的开庭日期和时间，未自动写入日历。"},
};

// Takes the parameter through WithParamInterface because the fixture already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class SummonsReviewReasonTest : public LiveCourtSummonsRecognizerTest, public testing::WithParamInterface<ReviewRow> {};

TEST_P(SummonsReviewReasonTest, MatchesTable)
{
    const ReviewRow &row = GetParam();
    const DeliveryDocument summons = document(row.documentName);
    // Comes after document(), which fixes the path, and before recognize(), which reads it.
    row.write(*summons.localPath);
    const QList<CourtSummonsInformation> summonses = recognize({summons}, std::nullopt, utf8("北京市朝阳区人民法院"));
    ASSERT_EQ(summonses.size(), 1);
    EXPECT_EQ(summonses[0].id, summons.id);
    // Holds for refused files as well, so a summons kept for review still points to its PDF.
    EXPECT_EQ(summonses[0].sourcePDFPath, summons.localPath);
    // Accepted files must give the complete result, not merely lack a reason. The court passed in
    // is the one printed, so it cannot hide a misread.
    if (!row.reason) {
        EXPECT_EQ(summonses[0], expectedCourtSummons(summons, SummonsTextSource::embeddedText));
        return;
    }
    ASSERT_TRUE(summonses[0].reviewReason.has_value());
    // Compares the beginning because further detail may follow, and prints the full text on
    // failure.
    EXPECT_TRUE(summonses[0].reviewReason->startsWith(utf8(row.reason))) << summonses[0].reviewReason->toStdString();
    EXPECT_FALSE(summonses[0].isReadyForCalendar());
}

INSTANTIATE_TEST_SUITE_P(Rows, SummonsReviewReasonTest, testing::ValuesIn(reviewRows),
                         [](const testing::TestParamInfo<ReviewRow> &info) { return info.param.name; });

TEST_F(LiveCourtSummonsRecognizerTest, UnreadableOtherDocumentsAreSkippedSilently)
{
    // The table has the same two defects, a bare header and a missing file, under a summons name,
    // where they are reported. Under these names they must yield nothing.
    const DeliveryDocument broken = document("判决书.pdf");
    writeHeaderOnly(*broken.localPath);
    const DeliveryDocument missing = document("裁定书.pdf");
    EXPECT_TRUE(recognize({broken, missing}).isEmpty());
}

TEST_F(LiveCourtSummonsRecognizerTest, TaskValuesFillWhatTheTextLacks)
{
    // Just the title and a time, 22 characters in all, so the text layer is used and the case
    // number and court are left to the task.
    const DeliveryDocument summons = textDocument("传票.pdf", utf8Lines({"传票", "应到时间：2024年3月5日 14:30"}));
    const QList<CourtSummonsInformation> summonses =
        recognize({summons}, utf8("\n（2024）京0105民初9号 "), utf8(" 北京市朝阳区人民法院 "));
    ASSERT_EQ(summonses.size(), 1);
    EXPECT_EQ(summonses[0].caseNumber, utf8("（2024）京0105民初9号"));
    EXPECT_EQ(summonses[0].courtName, utf8("北京市朝阳区人民法院"));
    EXPECT_EQ(summonses[0].reviewReason, std::nullopt);
    // The page names no venue, person or cause, and the summons is still ready for the calendar.
    EXPECT_TRUE(summonses[0].isReadyForCalendar());
}
