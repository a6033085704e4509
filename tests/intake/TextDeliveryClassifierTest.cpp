/*
 * Checks which document title the classifier reads from a message body, one table row per case.
 * Each row becomes a test of its own that decodes the body from UTF-8 and compares the whole
 * optional result, so a missing title and an empty one count as different.
 */
#include "intake/TextDeliveryClassifier.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Failure messages name the table row instead of dumping its bytes.
template <typename Row>
    requires requires(const Row &row) { row.name; }
// gtest finds this through the row's own namespace, so it has to stay beside the row type.
void PrintTo(const Row &row, std::ostream *stream)
{
    *stream << row.name;
}

struct TitleRow {
    const char *name;
    const char *body;
    const char *title; // nullptr: not a body-only notice
};

// 40 characters with 人民法院, 特此告知 and 履行; the rows below pad it around the 50-character threshold.
#define NOTICE_START "北京市朝阳区人民法院特此告知：请你方于收到本短信之日起十日内自动履行生效法律文书"

// Rows with several title words fix which one wins: a body naming both 民事判决书 and 传票 gives 民事判决书.
// The length rows count characters: 40 + 9 gives 49 and no title, and one line break more gives 50
// and the generic title. In lineBreaksCountOnce the text is 48 characters and its four whitespace
// characters count as one, so 49 again.
const TitleRow titleRows[] = {
    {"empty", "", nullptr},
    {"whitespaceOnly", " \n\t\u3000", nullptr},
    {"executionResultNotice", "【某某人民法院】执行结果告知书：本案已终结本次执行程序。", "执行结果告知书"},
    {"judgmentBeforeSummons", "【某某人民法院】现向你送达民事判决书及传票。", "民事判决书"},
    {"civilSummons", "【某某人民法院】民事传票：案由借款合同纠纷。", "民事传票"},
    {"hearingNoticeWithoutShu", "【某某人民法院】开庭通知：请按时到庭。", "开庭通知"},
    {"hearingNoticeShu", "【某某人民法院】开庭通知书：请按时到庭。", "开庭通知书"},
    {"enforcementRulingBeforeRuling", "【某某人民法院】执行裁定书已生效。", "执行裁定书"},
    {"feeNoticeLongForm", "【某某人民法院】交纳诉讼费用通知书已送达。", "交纳诉讼费用通知书"},
    {"onlyTongzhishu", "【某某人民法院】请查收通知书。", "法院通知书"},
    {"onlyGaozhishu", "【某某人民法院】请查收告知书。", "法院告知书"},
    {"mediationDocument", "【某某人民法院】调解书已生效。", "调解书"},
    {"executionResultWords", "【某某人民法院】本案执行结果已确定。", "执行结果告知书"},
    {"executionProgressPhrase", "【某某人民法院】本案执行情况如下：已冻结存款。", "执行结果告知书"},
    {"oneSummonsDetail", "【某某人民法院】开庭时间为3月5日。", nullptr},
    {"twoSummonsDetails", "【某某人民法院】开庭时间为3月5日，开庭地点为第一法庭。", "传票"},
    {"scheduledHearing", "【某某人民法院】本院兹定于3月5日上午九时开庭。", "传票"},
    {"scheduledWithoutHearing", "【某某人民法院】本院定于3月5日组织调查。", nullptr},
    {"genericAtSixty", NOTICE_START "确定的义务，逾期未履行的本院将依法处理。", "法院短信送达文书"},
    {"genericAtFortyNine", NOTICE_START "所确定的全部义务。", nullptr},
    {"genericAtFiftyWithLineBreak", NOTICE_START "所确定的\n全部义务。", "法院短信送达文书"},
    {"lineBreaksCountOnce", NOTICE_START "确定\n\r\n\t的全部义务。", nullptr},
    {"genericByCaseNumber", "（2024）京0105执12号：特此告知，请你方于收到本短信之日起十日内自动履行生效法律文书确定的义务，逾期将依法处理。",
     "法院短信送达文书"},
    {"genericWithoutNoticePhrase", "北京市朝阳区人民法院提醒：请你方于收到本短信之日起十日内自动履行生效法律文书确定的义务，逾期未履行的本院将依法处理。",
     nullptr},
    {"genericWithoutActionWord", "北京市朝阳区人民法院特此告知：请你方于收到本短信之日起十日内登录平台查看相关材料并保持电话畅通，逾期不再另行提醒。",
     nullptr},
};

class TextDeliveryClassifierTest : public testing::TestWithParam<TitleRow> {};

TEST_P(TextDeliveryClassifierTest, Titles)
{
    const TitleRow &row = GetParam();
    const std::optional<QString> expected = row.title ? std::optional<QString>(QString::fromUtf8(row.title)) : std::nullopt;
    EXPECT_EQ(TextDeliveryClassifier::documentTitle(QString::fromUtf8(row.body)), expected);
}

// The row name becomes part of the test name, so it must be unique and hold only ASCII letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rows, TextDeliveryClassifierTest, testing::ValuesIn(titleRows),
                         [](const testing::TestParamInfo<TitleRow> &info) { return info.param.name; });

} // namespace
