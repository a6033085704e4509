/*
 * Turns sample court notices into PDFs, lets LiveCourtSummonsRecognizer read them, and checks the
 * calendar event that HearingCalendarPayload builds from the result. The table rows drive one
 * parameterised test: made() produces the PDF in the way the row asks for, and the row's start
 * decides whether an event or a refusal is checked. A separate test slides one date along a
 * rendered line to see that a line break inside it does no harm. Expected times are Shanghai
 * wall-clock times, whatever zone the machine runs in.
 */
#include "documents/NativeCourtMessagePDFRenderer.h"
#include "hearing/HearingCalendarPayload.h"
#include "hearing/LiveCourtSummonsRecognizer.h"
#include "platform/pdf/PdfDocument.h"

#include "common/AwaitTask.h"
#include "common/SummonsPdfWriter.h"
#include "common/TestSupport.h"

#include <QCoroTask>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Real notices, as a court message rendered here, a pasted text or a court's own PDF: the hearing event
// comes only from what the court wrote, at the time it states, or no event is written at all.
namespace {
enum class Made { message, pastedText, courtPdf };

// Members a row leaves out are null. The rows without a start omit location, title and
// summonedPerson, and the test returns before it would read them.
struct NoticeRow {
    const char *name;
    Made made;
    const char *documentTitle; // of the rendered PDF, or the court PDF's file name
    QStringList text;          // the message body as one entry, or the court PDF's lines
    // The event, or nothing when none may be written.
    std::optional<QDateTime> start;
    // The court's name and the room, joined by one blank, although the notice may state them far
    // apart.
    const char *location;
    const char *title;
    // Null is an expectation too: the recognizer must then report no person, rather than the check
    // being skipped.
    const char *summonedPerson;
};

QDateTime shanghai(int year, int month, int day, int hour, int minute)
{
    // Naming the zone fixes the instant: 9:30 on 2026-03-05 is 01:30 UTC. QDateTime compares
    // instants, so the checks hold on a machine set to another zone.
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone(QByteArrayLiteral("Asia/Shanghai")));
}

// 2025-09-20 05:40 in Shanghai: the time the message arrived, which is no hearing time.
const QDateTime receivedAt = shanghai(2025, 9, 20, 5, 40);

// Each row carries its own case number, 7001 to 7008, which the expected title repeats. The row
// name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
const NoticeRow noticeRows[] = {
    {.name = "messageStatesTheHearingInItsSentence",
     .made = Made::message,
     .documentTitle = "传票",
     .text = {QStringLiteral("【北京市朝阳区人民法院】张三：你好，原告李四诉被告张三民间借贷纠纷一案（(2025)京0105民初7001号），"
                             "本院定于2026年3月5日9时30分在本院第三法庭开庭审理，请准时到庭。逾期不到庭的，本院将依法缺席判决。")},
     .start = shanghai(2026, 3, 5, 9, 30),
     .location = "北京市朝阳区人民法院 第三法庭",
     .title = "开庭：（2025）京0105民初7001号",
     .summonedPerson = "张三"},
    {.name = "pastedNoticeWrapsInsideTheDate",
     .made = Made::pastedText,
     .documentTitle = "传票",
     .text = {QStringLiteral("（2025）京0105民初7002号王五：关于你方与赵六买卖合同纠纷一案，现送达开庭传票：定于2026年3月20日9时30分"
                             "在北京市朝阳区人民法院第五法庭公开开庭，请携带身份证件准时到庭。")},
     .start = shanghai(2026, 3, 20, 9, 30),
     .location = "北京市朝阳区人民法院 第五法庭",
     .title = "开庭：（2025）京0105民初7002号",
     .summonedPerson = "王五"},
    {.name = "messageWithLabelledLines",
     .made = Made::message,
     .documentTitle = "开庭通知书",
     .text = {QStringLiteral("北京市朝阳区人民法院开庭传票\n案号：（2025）京0105民初7003号\n案由：民间借贷纠纷\n"
                             "传唤事由：开庭\n开庭时间：2026年4月1日 14:00\n开庭地点：第二法庭")},
     .start = shanghai(2026, 4, 1, 14, 0),
     .location = "北京市朝阳区人民法院 第二法庭",
     .title = "开庭：（2025）京0105民初7003号 民间借贷纠纷",
     .summonedPerson = nullptr},
    {.name = "messageWithoutAHearingTime",
     .made = Made::message,
     .documentTitle = "传票",
     .text = {QStringLiteral("【北京市朝阳区人民法院】张三：（2025）京0105民初7004号案件的开庭传票已送达，开庭时间另行通知。")},
     .start = std::nullopt},
    {.name = "courtPdfDateWrapsAcrossLines",
     .made = Made::courtPdf,
     .documentTitle = "传票.pdf",
     .text = {QStringLiteral("北京市朝阳区人民法院"), QStringLiteral("传票"), QStringLiteral("案号：（2025）京0105民初7005号"),
              QStringLiteral("被传唤人：李四"), QStringLiteral("应到时间：2026年3"), QStringLiteral("月20日 9:30"),
              QStringLiteral("应到处所：第一法庭")},
     .start = shanghai(2026, 3, 20, 9, 30),
     .location = "北京市朝阳区人民法院 第一法庭",
     .title = "开庭：（2025）京0105民初7005号",
     .summonedPerson = "李四"},
    {.name = "courtPdfSpacesInsideTheTime",
     .made = Made::courtPdf,
     .documentTitle = "传票.pdf",
     .text = {QStringLiteral("北京市朝阳区人民法院"), QStringLiteral("传票"), QStringLiteral("案号：（2025）京0105民初7006号"),
              QStringLiteral("应到时间：2026 年 3 月 2 0 日 9 时 3 0 分"), QStringLiteral("应到处所：第一法庭")},
     .start = shanghai(2026, 3, 20, 9, 30),
     .location = "北京市朝阳区人民法院 第一法庭",
     .title = "开庭：（2025）京0105民初7006号",
     .summonedPerson = nullptr},
    {.name = "courtPdfNoticeDateBeforeTheHearingDate",
     .made = Made::courtPdf,
     .documentTitle = "开庭传票.pdf",
     .text = {QStringLiteral("北京市朝阳区人民法院"), QStringLiteral("传票"), QStringLiteral("案号：（2025）京0105民初7007号"),
              QStringLiteral("本院于2026年2月1日10时00分受理你方提交的答辩状。"),
              QStringLiteral("本院定于2026年3月20日9时30分在第四法庭开庭审理。")},
     .start = shanghai(2026, 3, 20, 9, 30),
     .location = "北京市朝阳区人民法院 第四法庭",
     .title = "开庭：（2025）京0105民初7007号",
     .summonedPerson = nullptr},
    {.name = "courtPdfWithoutAHearingTime",
     .made = Made::courtPdf,
     .documentTitle = "传票.pdf",
     .text = {QStringLiteral("北京市朝阳区人民法院"), QStringLiteral("传票"), QStringLiteral("案号：（2025）京0105民初7008号"),
              QStringLiteral("签发日期：2026年2月1日 10:00"), QStringLiteral("开庭时间另行通知")},
     .start = std::nullopt},
};

class HearingRecognitionTextsTest : public testing::TestWithParam<NoticeRow>
{
protected:
    DeliveryDocument made(const NoticeRow &row) const
    {
        // A court's PDF bypasses the renderer, and each text entry becomes a line of its own. That
        // is how "2026年3" and "月20日 9:30" reach the recognizer as two pieces it has to join.
        if (row.made == Made::courtPdf) {
            const QString name = QString::fromUtf8(row.documentTitle);
            const QString path = m_folder.filePath(name);
            SummonsPdfWriter::writeTextLayer(path, row.text);
            return DeliveryDocument{.id = QUuid::createUuid(), .name = name, .localPath = path};
        }
        // Staging happens below the test folder, so the rendered PDFs disappear together with
        // m_folder.
        NativeCourtMessagePDFRenderer renderer(SecurePDFStager(m_folder.filePath(QStringLiteral("staging"))));
        const DeliveryTaskSource source =
            row.made == Made::pastedText ? DeliveryTaskSource::pastedText : DeliveryTaskSource::messages;
        // The arrival time, court and case number go in beside the text. The case number is that
        // of the first row for all message rows, so 7002 and 7003 in the expected titles can come
        // only from the notice's own words.
        return awaitTask(renderer.render(QUuid::createUuid(), 7001, receivedAt, QStringLiteral("12368"),
                                         QStringLiteral("北京市朝阳区人民法院"), QStringLiteral("（2025）京0105民初7001号"),
                                         QString::fromUtf8(row.documentTitle), row.text.join(QLatin1Char('\n')), source))
            .documents.at(0);
    }

    // Must live until recognition is over: the documents hold just a path into this folder, and
    // the folder is deleted with the fixture.
    QTemporaryDir m_folder;
    LiveCourtSummonsRecognizer m_recognizer {30, 120000};
};
}

TEST_P(HearingRecognitionTextsTest, EventStandsAtTheStatedHearingOrIsNotWritten)
{
    const NoticeRow &row = GetParam();
    // The task's case number is 7001 here as well. A row such as 7005 thus also checks that the
    // number printed in the document wins over the one the task supplies.
    const QList<CourtSummonsInformation> summonses = QCoro::waitFor(
        m_recognizer.recognize({made(row)}, QStringLiteral("（2025）京0105民初7001号"), QStringLiteral("北京市朝阳区人民法院")));
    // A notice without a hearing time still yields a summons; what it must not yield is an event.
    // The assertion also guards the index below.
    ASSERT_EQ(summonses.size(), 1);
    const CourtSummonsInformation &summons = summonses[0];
    const std::optional<HearingCalendarPayload> event =
        HearingCalendarPayload::make(summons, receivedAt, std::nullopt, HearingCalendarFormatting::calendar());
    // The refusal has to show at each stage: no start in the summons, no payload, not ready, and a
    // reason for the user. That reason names just the date and time because these rows do state a
    // case number.
    if (!row.start) {
        EXPECT_EQ(summons.startAt, std::nullopt);
        EXPECT_EQ(event, std::nullopt);
        EXPECT_FALSE(summons.isReadyForCalendar());
        EXPECT_EQ(summons.reviewReason, QStringLiteral("传票缺少明确的开庭日期和时间，未自动写入日历。"));
        return;
    }
    // Stops the test before the payload is dereferenced.
    ASSERT_TRUE(event);
    EXPECT_EQ(event->startAt, *row.start);
    EXPECT_EQ(event->location, QString::fromUtf8(row.location));
    EXPECT_EQ(event->title, QString::fromUtf8(row.title));
    EXPECT_EQ(summons.summonedPerson,
              row.summonedPerson ? std::optional(QString::fromUtf8(row.summonedPerson)) : std::nullopt);
    EXPECT_EQ(summons.reviewReason, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Rows, HearingRecognitionTextsTest, testing::ValuesIn(noticeRows),
                         [](const testing::TestParamInfo<NoticeRow> &info) { return info.param.name; });

TEST(HearingRecognitionWrapTest, ARenderedDateBrokenAtAnyCharacterIsReadWhole)
{
    // One folder, renderer and recognizer serve all 24 rounds, and the padding number in the title
    // gives each round a title of its own.
    QTemporaryDir folder;
    NativeCourtMessagePDFRenderer renderer(SecurePDFStager(folder.filePath(QStringLiteral("staging"))));
    LiveCourtSummonsRecognizer recognizer(30, 120000);
    int datesBrokenInThePage = 0;
    // Each added character moves the line end one place further into the date.
    for (int padding = 0; padding < 24; ++padding) {
        // The text before the date is 25 characters plus the padding, so the 17-character date
        // starts at character 26 in the first round and at character 49 in the last. The line end
        // therefore falls at a different place in the date from round to round.
        const QString body = QStringLiteral("（2025）京0105民初7009号张三：") + QString(padding, QChar(u'请'))
                             + QStringLiteral("本院定于2026年12月20日14时30分在第六法庭开庭。");
        const DeliveryDocument document =
            awaitTask(renderer.render(QUuid::createUuid(), 1, receivedAt, QStringLiteral("12368"), std::nullopt,
                                      std::nullopt, QStringLiteral("传票%1").arg(padding), body,
                                      DeliveryTaskSource::pastedText))
                .documents.at(0);
        const std::unique_ptr<PdfDocument> pdf = PdfDocument::open(*document.localPath);
        ASSERT_TRUE(pdf);
        // The search fails when anything, such as a line break, stands between the characters of
        // the date, so this counts the rounds in which the page really split it.
        if (!pdf->pageText(0).contains(QStringLiteral("2026年12月20日14时30分")))
            ++datesBrokenInThePage;
        // With neither case number nor court handed in, the results rest on the rendered page
        // alone.
        const QList<CourtSummonsInformation> summonses = QCoro::waitFor(recognizer.recognize({document}, std::nullopt, std::nullopt));
        ASSERT_EQ(summonses.size(), 1);
        // The padding is printed on failure to show which break position was misread.
        EXPECT_EQ(summonses[0].startAt, shanghai(2026, 12, 20, 14, 30)) << padding;
        EXPECT_EQ(summonses[0].venue, QStringLiteral("第六法庭")) << padding;
    }
    // Guards the test itself: if a change of font or margins kept the date on one line, the checks
    // above would pass without trying a break. At least 6 of the 24 rounds must split it.
    EXPECT_GT(datesBrokenInThePage, 5);
}
