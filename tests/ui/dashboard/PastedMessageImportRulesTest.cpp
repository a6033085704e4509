/*
 * Checks the rules behind the pasted-message sheet without creating a widget. Text is parsed into
 * a preview, and the preview is combined with the task being supplemented, if there is one, into
 * the four result columns. Further tests cover the identity given to pasted text, when the import
 * may start, which clipboard text is accepted, and the texts of the two modes.
 */
#include "common/TestSupport.h"
#include "ui/review/PastedMessageImportRules.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using namespace PastedMessageImportRules;

// Fixed, so that previews compared with each other differ in nothing but their text.
const QDateTime receivedAt(QDate(2024, 5, 6), QTime(9, 30), QTimeZone::utc());

const char *const linkMessage =
    "【上海市浦东新区人民法院】你申请执行与张三、李四借款合同纠纷一案，(2024)沪0115执100号案件的文书已送达，请点击 "
    "https://zxfw.court.gov.cn/zxfw/#/pagesAjkj/app/wssd/index?qdbh=a&sdbh=b&sdsin=c 查看。";
// Names a court and a document but no case number, parties or link, so those columns must come
// from a task or stay unrecognised.
const char *const bodyNotice = "【上海市浦东新区人民法院】执行结果告知书：本案已终结本次执行程序。";

// A task under review whose court, case number and parties differ from those in linkMessage, so a
// test can tell which source a column was filled from. By default it has neither a link nor a
// document title.
DeliveryTask reviewTask(std::optional<QString> link = std::nullopt, std::optional<QString> documentTitle = std::nullopt)
{
    return {.id = QUuid::createUuid(),
            .courtName = QStringLiteral("北京互联网法院"),
            .caseNumber = QStringLiteral("(2024)京0491民初7号"),
            .partyNames = QStringList {QStringLiteral("李四"), QStringLiteral("王五")},
            .originalURL = std::move(link),
            .messageDocumentTitle = std::move(documentTitle)};
}

// One case: the editor's text, the task being supplemented (nullopt for a new import) and the
// expected columns.
struct ColumnsRow {
    const char *name;
    const char *text;
    std::optional<DeliveryTask> task;
    const char *court;
    const char *caseNumber;
    const char *parties;
    const char *deliveryForm;
};

// Columns are filled one by one: what the text yields wins, then the task's value, then 待识别. In
// supplementTaskWithLink the text supplies the court, the task supplies case number and parties,
// and the task's link outranks the PDF form that the same text gives in bodyOnlyNotice.
const ColumnsRow columnRows[] = {
    {"newSheet", "", std::nullopt, "待识别", "待识别", "待识别", "待识别"},
    {"blanksOnly", " \n \n", std::nullopt, "待识别", "待识别", "待识别", "待识别"},
    {"messageWithLink", linkMessage, std::nullopt, "上海市浦东新区人民法院", "(2024)沪0115执100号", "张三、李四",
     "已保留原链接"},
    {"bodyOnlyNotice", bodyNotice, std::nullopt, "上海市浦东新区人民法院", "待识别", "待识别", "完整正文将生成 PDF"},
    {"supplementEmptyEditorShowsTask", "", reviewTask(), "北京互联网法院", "(2024)京0491民初7号", "李四、王五", "待识别"},
    {"supplementTaskWithLink", bodyNotice, reviewTask(QStringLiteral("https://zxfw.court.gov.cn/zxfw/")),
     "上海市浦东新区人民法院", "(2024)京0491民初7号", "李四、王五", "已保留原链接"},
    {"supplementBodyTypeTask", "", reviewTask(std::nullopt, QStringLiteral("执行结果告知书")), "北京互联网法院",
     "(2024)京0491民初7号", "李四、王五", "正文型送达"},
    {"supplementTextWins", linkMessage, reviewTask(), "上海市浦东新区人民法院", "(2024)沪0115执100号", "张三、李四",
     "已保留原链接"},
};

class ResultColumnsTest : public testing::TestWithParam<ColumnsRow> {};

TEST_P(ResultColumnsTest, MatchesTable)
{
    const ColumnsRow &row = GetParam();
    const ResultColumns columns = resultColumns(preview(QString::fromUtf8(row.text), receivedAt), row.task);
    EXPECT_EQ(columns.court.value, QString::fromUtf8(row.court));
    EXPECT_EQ(columns.caseNumber.value, QString::fromUtf8(row.caseNumber));
    EXPECT_EQ(columns.parties.value, QString::fromUtf8(row.parties));
    EXPECT_EQ(columns.deliveryForm.value, QString::fromUtf8(row.deliveryForm));
    // The flag must agree with the placeholder in both directions, so a recognised value is not
    // marked as missing.
    EXPECT_EQ(columns.court.isUnrecognized, columns.court.value == QStringLiteral("待识别"));
}

// The row name becomes part of the test name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Rows, ResultColumnsTest, testing::ValuesIn(columnRows),
                         [](const testing::TestParamInfo<ColumnsRow> &info) { return info.param.name; });

TEST(PastedMessageImportRulesTest, PreviewCarriesThePastedIdentityWhateverTheBlanks)
{
    const std::optional<ParsedCourtMessage> first = preview(QString::fromUtf8(linkMessage), receivedAt);
    // Adds leading blanks, which make no difference, and a line break after each comma, which
    // does: the message still parses but gets another identity.
    const std::optional<ParsedCourtMessage> second =
        preview(QStringLiteral("\n  ") + QString::fromUtf8(linkMessage).replace(QStringLiteral("，"), QStringLiteral("，\n")),
                receivedAt);
    ASSERT_TRUE(first && second);
    EXPECT_LT(first->messageID, 0);
    EXPECT_NE(first->messageID, second->messageID); // a different text gives a different identity
    // Blanks around the text are ignored, so pasting the same message with stray spaces gives the
    // same identity.
    EXPECT_EQ(preview(QStringLiteral("  ") + QString::fromUtf8(linkMessage) + QStringLiteral("\n"), receivedAt)->messageID,
              first->messageID);
}

struct ButtonRow {
    const char *name;
    const char *text;
    bool isImporting;
    bool enabled;
};

// The last two rows share the text "x", so the difference between them comes from the running
// import alone.
const ButtonRow buttonRows[] = {
    {"empty", "", false, false},
    {"blanksAndLineBreaks", " \n\t", false, false},
    {"text", "x", false, true},
    {"importing", "x", true, false},
};

class ImportButtonTest : public testing::TestWithParam<ButtonRow> {};

TEST_P(ImportButtonTest, MatchesTable)
{
    EXPECT_EQ(canStartImport(QString::fromUtf8(GetParam().text), GetParam().isImporting), GetParam().enabled);
}

INSTANTIATE_TEST_SUITE_P(Rows, ImportButtonTest, testing::ValuesIn(buttonRows),
                         [](const testing::TestParamInfo<ButtonRow> &info) { return info.param.name; });

// Blankness is tested on the trimmed text, but the original is returned. Blank text and a missing
// clipboard text both give nullopt.
TEST(PastedMessageImportRulesTest, ClipboardTextIsTakenUnchangedUnlessBlank)
{
    EXPECT_EQ(clipboardText(QStringLiteral("\n\n正文\n")), QStringLiteral("\n\n正文\n"));
    EXPECT_EQ(clipboardText(QStringLiteral(" \n")), std::nullopt);
    EXPECT_EQ(clipboardText(std::nullopt), std::nullopt);
}

TEST(PastedMessageImportRulesTest, ModeTexts)
{
    EXPECT_EQ(modeTexts(Mode::importing).primaryCaption, QStringLiteral("导入并继续处理"));
    EXPECT_TRUE(modeTexts(Mode::importing).showsReceivedAtPicker);
    EXPECT_EQ(modeTexts(Mode::supplementing).title, QStringLiteral("补充异常短信"));
    EXPECT_EQ(modeTexts(Mode::supplementing).keptReceivedAtText, QStringLiteral("保持原事项接收时间"));
    // A supplement keeps the receiving time of its task, so there is no picker for it.
    EXPECT_FALSE(modeTexts(Mode::supplementing).showsReceivedAtPicker);
}

} // namespace
