/*
 * Checks how CourtMessageParser turns a message row into its parts, from the outer call down to
 * the text helpers. The first tables go through parse with plain text and cover the sender and the
 * extracted fields. The next tests supply a stored body as well, to fix which source the body and
 * the link come from. The rest call normalizeBody, isReadableCourtText and normalizedDeliveryLink
 * directly. In the expectation columns of the message table a null pointer stands for an absent
 * value.
 */
#include "intake/CourtMessageParser.h"

#include "common/TestSupport.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <vector>

namespace {

// Failure messages name the table row instead of dumping its bytes.
template <typename Row>
    requires requires(const Row &row) { row.name; }
void PrintTo(const Row &row, std::ostream *stream)
{
    *stream << row.name;
}

// Fixed in UTC, so the results don't depend on the clock or time zone of the machine running the
// tests.
const QDateTime receivedAt = QDateTime(QDate(2024, 3, 1), QTime(9, 30), QTimeZone::utc());

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QStringList utf8List(const std::vector<const char *> &items)
{
    QStringList list;
    for (const char *item : items)
        list.append(u(item));
    return list;
}

// Keeps absent apart from empty: null gives nullopt, while "" gives an optional holding an empty
// string.
std::optional<QString> optionalText(const char *utf8)
{
    return utf8 ? std::optional<QString>(u(utf8)) : std::nullopt;
}

// Kept as a macro so that the tables can join it to neighbouring literals at compile time.
#define DELIVERY_LINK                                                                                                 \
    "https://zxfw.court.gov.cn/zxfw/#/pagesAjkj/app/wssd/index?qdbh=0123456789abcdef0123456789ABCDEF"                 \
    "&sdbh=fedcba9876543210FEDCBA9876543210&sdsin=00112233445566778899aabbccddeeff"

// Passes no stored body, so whatever is found must come from the text. The row number 42 is the
// one FindsTheParts expects back.
std::optional<ParsedCourtMessage> parseText(const QString &text, const QString &sender = QStringLiteral("12368"))
{
    return CourtMessageParser::parse(42, receivedAt, sender, text, std::nullopt);
}

struct SenderRow {
    const char *name;
    const char *sender;
    bool accepted;
};

// The +86 country code and surrounding whitespace are tolerated, but the rest has to be exactly
// 12368: 9512368 ends with it and 123680 begins with it, and both are refused. A hyphen inside is
// refused here too, although the multipart grouping accepts one.
const SenderRow senderRows[] = {
    {"plain", "12368", true},
    {"countryCodeAndBlank", "+86 12368", true},
    {"countryCodeNoBlank", "+8612368", true},
    {"surroundingNewlines", "\n12368\t", true},
    {"hyphenated", "12-368", false},
    {"otherDigitsBefore", "9512368", false},
    {"longer", "123680", false},
    {"email", "court@example.cn", false},
    {"empty", "", false},
};

class CourtMessageSenderTest : public testing::TestWithParam<SenderRow> {};

TEST_P(CourtMessageSenderTest, OnlyTheCourtSenderIsParsed)
{
    const SenderRow &row = GetParam();
    const std::optional<ParsedCourtMessage> parsed =
        parseText(u("【北京市朝阳区人民法院】请查收文书。"), u(row.sender));
    // Stops the test on a mismatch. Refused rows have no result, hence the condition before the
    // sender is read.
    ASSERT_EQ(parsed.has_value(), row.accepted);
    if (parsed) {
        // The result holds the bare number whichever accepted spelling came in.
        EXPECT_EQ(parsed->sender, QStringLiteral("12368"));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, CourtMessageSenderTest, testing::ValuesIn(senderRows),
                         [](const testing::TestParamInfo<SenderRow> &info) { return info.param.name; });

struct MessageRow {
    const char *name;
    const char *text;
    const char *courtName;
    const char *caseNumber;
    // Names in the order of the text; an empty list means that no party is recognised.
    std::vector<const char *> partyNames;
    const char *originalURL;
};

// Case numbers are expected as written, with their full-width digits, parentheses or slash, so
// parse does not unify spellings. Parties come from phrases such as "与张三、李四借款合同纠纷", which gives
// two names, while the greeting "张三您好" gives none. In otherLinkKeepsPercentInside the %20 within
// the link stays and the %& at its end goes. The last row has no court wording and still gives a
// result, with each part absent.
const MessageRow messageRows[] = {
    {"deliveryWithLink",
     "【北京市朝阳区人民法院】张三您好，（2024）京0105民初12345号案件有文书送达，请点击链接查看：" DELIVERY_LINK
     " 如非本人请忽略。",
     "北京市朝阳区人民法院", "（2024）京0105民初12345号", {}, DELIVERY_LINK},
    {"linkEndsAtFullWidthStop", "【上海市浦东新区人民法院】(2023)沪0115执9876号文书：" DELIVERY_LINK "。",
     "上海市浦东新区人民法院", "(2023)沪0115执9876号", {}, DELIVERY_LINK},
    {"enforcementNoticeWithoutLink",
     "【杭州市西湖区人民法院】你申请执行与张三、李四借款合同纠纷一案，（2024）浙0106执123号，被执行人张三名下无可供执行财产。",
     "杭州市西湖区人民法院", "（2024）浙0106执123号", {"张三", "李四"}, nullptr},
    {"preservationNotice", "【深圳市南山区人民法院】（2024）粤0305财保88号，被保全人深圳某某科技有限公司名下财产已冻结。",
     "深圳市南山区人民法院", "（2024）粤0305财保88号", {"深圳某某科技有限公司"}, nullptr},
    {"fullWidthDigitsAndParentheses", "【北京市海淀区人民法院】（２０２４）京０１０８民初５６号案件已受理。",
     "北京市海淀区人民法院", "（２０２４）京０１０８民初５６号", {}, nullptr},
    {"slashInsideCaseNumber", "【北京市朝阳区人民法院】（2024）京0105/民初12号", "北京市朝阳区人民法院",
     "（2024）京0105/民初12号", {}, nullptr},
    {"repeatedCourtPrefixOnce", "【某某人民法院】 【某某人民法院】（2024）京01民初1号", "某某人民法院",
     "（2024）京01民初1号", {}, nullptr},
    {"onlyALink", "https://example.org/a?b=1", nullptr, nullptr, {}, "https://example.org/a?b=1"},
    {"otherLinkKeepsPercentInside", "【某某法院】请看 http://court.example.cn/s/a%20b%&", "某某法院", nullptr, {},
     "http://court.example.cn/s/a%20b"},
    {"noCourtWords", "您的快递已到驿站，请及时取件。", nullptr, nullptr, {}, nullptr},
};

class CourtMessageParseTest : public testing::TestWithParam<MessageRow> {};

TEST_P(CourtMessageParseTest, FindsTheParts)
{
    const MessageRow &row = GetParam();
    const std::optional<ParsedCourtMessage> parsed = parseText(u(row.text));
    // A readable message from the court number is enough for a result; missing parts do not make
    // parse fail.
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->messageID, 42);
    EXPECT_EQ(parsed->receivedAt, receivedAt);
    EXPECT_EQ(parsed->courtName, optionalText(row.courtName));
    EXPECT_EQ(parsed->caseNumber, optionalText(row.caseNumber));
    EXPECT_EQ(parsed->partyNames, utf8List(row.partyNames));
    EXPECT_EQ(parsed->originalURL, optionalText(row.originalURL));
}

INSTANTIATE_TEST_SUITE_P(Rows, CourtMessageParseTest, testing::ValuesIn(messageRows),
                         [](const testing::TestParamInfo<MessageRow> &info) { return info.param.name; });

TEST(CourtMessageBodySourceTest, ReadableTextWinsOverStoredBody)
{
    // Names a different court from the text, so the body shows which source was used.
    const QByteArray stored = QByteArray("\x01") + u("【另一法院】存储正文").toUtf8();
    const std::optional<ParsedCourtMessage> parsed = CourtMessageParser::parse(
        7, receivedAt, QStringLiteral("12368"), u("【北京市朝阳区人民法院】文本正文"), stored);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->body, u("【北京市朝阳区人民法院】文本正文"));
}

TEST(CourtMessageBodySourceTest, UnreadableTextFallsBackToStoredBody)
{
    const QByteArray stored = QByteArray("\x01") + u("【北京市朝阳区人民法院】存储正文").toUtf8();
    // Three kinds of unreadable text: blanks including the ideographic space, Chinese text with an
    // archive class name in it, and plain English words. Each has to give way to the stored body.
    for (const QString &text : {u(" \n\u3000"), u("【北京市朝阳区人民法院】NSNumber"), u("Hello there")}) {
        const std::optional<ParsedCourtMessage> parsed =
            CourtMessageParser::parse(7, receivedAt, QStringLiteral("12368"), text, stored);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->body, u("【北京市朝阳区人民法院】存储正文"));
    }
}

TEST(CourtMessageBodySourceTest, NoReadableBodyGivesNoResult)
{
    // The three calls cover no source at all, a blank text with no stored body, and a stored body
    // whose bytes hold no readable character.
    EXPECT_FALSE(CourtMessageParser::parse(7, receivedAt, QStringLiteral("12368"), std::nullopt, std::nullopt));
    EXPECT_FALSE(CourtMessageParser::parse(7, receivedAt, QStringLiteral("12368"), u("   "), std::nullopt));
    EXPECT_FALSE(CourtMessageParser::parse(7, receivedAt, QStringLiteral("12368"), std::nullopt, QByteArray("\x01\x02\x80")));
}

TEST(CourtMessageBodySourceTest, LinkOnlyInStoredBodyIsUsedWithReadableText)
{
    // The link is followed by \x86, which must not become part of it.
    const QByteArray stored = QByteArray("\x01NSURL\x01") + DELIVERY_LINK + "\x86";
    const std::optional<ParsedCourtMessage> parsed = CourtMessageParser::parse(
        7, receivedAt, QStringLiteral("12368"), u("【北京市朝阳区人民法院】请点击链接查看"), stored);
    ASSERT_TRUE(parsed.has_value());
    // The body stays as the text has it. The link from the stored body is not appended to it,
    // unlike in decodeAttributedBody, and arrives through originalURL alone.
    EXPECT_EQ(parsed->body, u("【北京市朝阳区人民法院】请点击链接查看"));
    EXPECT_EQ(parsed->originalURL, std::optional<QString>(QStringLiteral(DELIVERY_LINK)));
}

TEST(CourtMessageBodySourceTest, PastedRecordKeepsItsNegativeIdentity)
{
    // The smallest qint64 has no positive counterpart, so any step that negated the number would
    // overflow. The record also leaves out its other fields, which parse has to accept.
    const RawMessageRecord record {.messageID = std::numeric_limits<qint64>::min(), .receivedAt = receivedAt,
                                   .sender = QStringLiteral("+86 12368"), .text = u("【某某人民法院】通知")};
    const std::optional<ParsedCourtMessage> parsed = CourtMessageParser::parse(record);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->messageID, std::numeric_limits<qint64>::min());
}

// Shared by the normalizeBody table and the delivery link table, which both map one string to
// another.
struct TextRow {
    const char *name;
    const char *input;
    const char *expected;
};

// A run of line breaks, tabs, control characters, zero-width or ideographic spaces becomes one
// blank, so \r\n gives a single one, and blanks at the ends go. A repeated prefix is merged when
// it names the same court, even with blanks between; two different courts both stay. Archive words
// are removed at the start, however many there are, but not between other characters.
const TextRow normalizeRows[] = {
    {"repeatedCourtPrefix", "【某某人民法院】 【某某人民法院】您好", "【某某人民法院】您好"},
    {"tripleCourtPrefix", "【某某法院】【某某法院】\u3000【某某法院】您好", "【某某法院】您好"},
    {"differentCourtsKept", "【甲地人民法院】【乙地人民法院】您好", "【甲地人民法院】【乙地人民法院】您好"},
    {"lineBreaksAndTabs", "第一行\n第二行\t\t第三行\r\n第四行", "第一行 第二行 第三行 第四行"},
    {"zeroWidthSpaceBecomesBlank", "甲\u200B乙", "甲 乙"},
    {"controlCharacterBecomesBlank", "甲\u0007乙", "甲 乙"},
    {"ideographicSpaceCollapses", "甲\u3000\u3000乙", "甲 乙"},
    {"leadingArchiveWords", "NSString NSString【某某法院】", "【某某法院】"},
    {"archiveWordInsideKept", "甲NSString乙", "甲NSString乙"},
    {"trimmed", " \n 甲 \t", "甲"},
};

class NormalizeBodyTest : public testing::TestWithParam<TextRow> {};

TEST_P(NormalizeBodyTest, Normalises)
{
    const TextRow &row = GetParam();
    EXPECT_EQ(CourtMessageParser::normalizeBody(u(row.input)), u(row.expected));
}

INSTANTIATE_TEST_SUITE_P(Rows, NormalizeBodyTest, testing::ValuesIn(normalizeRows),
                         [](const testing::TestParamInfo<TextRow> &info) { return info.param.name; });

// The parameterised suite is registered as Rows/NormalizeBodyTest, so this plain test can share
// the name without a clash.
TEST(NormalizeBodyTest, UnpairedSurrogateDoesNotDefeatThePatterns)
{
    const QString text = QString(QChar(0xD800)) + u("【某某人民法院】【某某人民法院】通知");
    // The lone surrogate becomes U+FFFD and now stands before the prefixes. They are no longer at
    // the start of the text, so both stay.
    EXPECT_EQ(CourtMessageParser::normalizeBody(text), QString(QChar(0xFFFD)) + u("【某某人民法院】【某某人民法院】通知"));
    // With the surrogate at the end the prefixes do lead the text, and the two merge into one.
    EXPECT_EQ(CourtMessageParser::normalizeBody(u("【某某人民法院】【某某人民法院】") + QChar(0xDC00)),
              u("【某某人民法院】") + QChar(0xFFFD));
}

struct ReadableRow {
    const char *name;
    const char *text;
    bool readable;
};

// Text counts as readable when it has a Han character or a link and no archive class name. Percent
// signs are ignored when looking for such a name, so NS%Num%ber is found as NSNumber. A percent
// sign in a link does no harm, and hiragana alone is not enough.
const ReadableRow readableRows[] = {
    {"asciiWordsOnly", "Your parcel is ready", false},
    {"onlyALink", "https://example.org/x", true},
    {"hanCharacter", "您好", true},
    {"whitespaceOnly", " \n\t\u3000", false},
    {"empty", "", false},
    {"archiveMarker", "【某某人民法院】NSNumber", false},
    {"archiveMarkerSplitByPercent", "【某某人民法院】NS%Num%ber", false},
    {"percentKeptForTheLinkTest", "https://example.org/%41", true},
    {"hiraganaOnly", "こんにちは", false},
};

class ReadableCourtTextTest : public testing::TestWithParam<ReadableRow> {};

TEST_P(ReadableCourtTextTest, Decides)
{
    const ReadableRow &row = GetParam();
    EXPECT_EQ(CourtMessageParser::isReadableCourtText(u(row.text)), row.readable);
}

INSTANTIATE_TEST_SUITE_P(Rows, ReadableCourtTextTest, testing::ValuesIn(readableRows),
                         [](const testing::TestParamInfo<ReadableRow> &info) { return info.param.name; });

// A link in the exact delivery form is lifted out of whatever surrounds it. Others are cut at the
// first archive word and then lose % and & at both ends: "a%&NSNumberNSValue" becomes "a%&", then
// "a". The form needs the lower-case host and full-length hex values. In dotIsLiteral an X
// replaces a dot of the host; if the dot matched any character, the link would count as exact and
// lose its &x=1, which the row expects to keep.
const TextRow linkRows[] = {
    {"canonical", DELIVERY_LINK, DELIVERY_LINK},
    {"canonicalAfterFullStop", DELIVERY_LINK "。", DELIVERY_LINK},
    {"canonicalBeforeResidue", "  " DELIVERY_LINK "WHttpURL/abc", DELIVERY_LINK},
    {"canonicalInsideOtherText", "xx" DELIVERY_LINK "zz", DELIVERY_LINK},
    {"otherHostCutAtMarker", "https://example.org/a%&NSNumberNSValue", "https://example.org/a"},
    {"otherHostTrimsPercentAndAmpersand", "%&https://example.org/a&b%&\n", "https://example.org/a&b"},
    {"hostLetterCaseMatters", "https://ZXFW.court.gov.cn/zxfw/#/pagesAjkj/app/wssd/index?qdbh=0123456789abcdef0123456789ABCDEF"
                              "&sdbh=fedcba9876543210FEDCBA9876543210&sdsin=00112233445566778899aabbccddeeffNSData",
     "https://ZXFW.court.gov.cn/zxfw/#/pagesAjkj/app/wssd/index?qdbh=0123456789abcdef0123456789ABCDEF"
     "&sdbh=fedcba9876543210FEDCBA9876543210&sdsin=00112233445566778899aabbccddeeff"},
    {"shortHexNotCanonical", "https://zxfw.court.gov.cn/zxfw/#/pagesAjkj/app/wssd/index?qdbh=0123&sdbh=1&sdsin=2%",
     "https://zxfw.court.gov.cn/zxfw/#/pagesAjkj/app/wssd/index?qdbh=0123&sdbh=1&sdsin=2"},
    {"dotIsLiteral", "https://zxfwXcourt.gov.cn/zxfw/#/pagesAjkj/app/wssd/index?qdbh=0123456789abcdef0123456789ABCDEF"
                     "&sdbh=fedcba9876543210FEDCBA9876543210&sdsin=00112233445566778899aabbccddeeff&x=1&",
     "https://zxfwXcourt.gov.cn/zxfw/#/pagesAjkj/app/wssd/index?qdbh=0123456789abcdef0123456789ABCDEF"
     "&sdbh=fedcba9876543210FEDCBA9876543210&sdsin=00112233445566778899aabbccddeeff&x=1"},
};

class DeliveryLinkTest : public testing::TestWithParam<TextRow> {};

TEST_P(DeliveryLinkTest, Normalises)
{
    const TextRow &row = GetParam();
    // Every row of this table expects a link; inputs that leave nothing are tested separately
    // below.
    EXPECT_EQ(CourtMessageParser::normalizedDeliveryLink(u(row.input)), std::optional<QString>(u(row.expected)));
}

INSTANTIATE_TEST_SUITE_P(Rows, DeliveryLinkTest, testing::ValuesIn(linkRows),
                         [](const testing::TestParamInfo<TextRow> &info) { return info.param.name; });

TEST(DeliveryLinkTest, NothingToStore)
{
    EXPECT_EQ(CourtMessageParser::normalizedDeliveryLink(std::nullopt), std::nullopt);
    EXPECT_EQ(CourtMessageParser::normalizedDeliveryLink(u(" \n")), std::nullopt);
    // Trimming % and & leaves an empty string, which is reported as no link.
    EXPECT_EQ(CourtMessageParser::normalizedDeliveryLink(u("%&%")), std::nullopt);
    // The cut falls at the archive word, here at the very start, so the link after it is lost as
    // well.
    EXPECT_EQ(CourtMessageParser::normalizedDeliveryLink(u("NSNumber https://example.org")), std::nullopt);
}

TEST(DeliveryLinkTest, CanonicalFormFollowsTheConfiguredHost)
{
    // The hosts are an argument with a default, so the same path can be tried with another
    // server's address.
    const CourtHosts testHosts {.deliveryPageHost = QStringLiteral("127.0.0.1"), .documentStorageHost = QStringLiteral("127.0.0.1")};
    const QString path = QStringLiteral("/zxfw/#/pagesAjkj/app/wssd/index?qdbh=0123456789abcdef0123456789ABCDEF"
                                        "&sdbh=fedcba9876543210FEDCBA9876543210&sdsin=00112233445566778899aabbccddeeff");
    const QString local = QStringLiteral("https://127.0.0.1") + path;
    // The link is in the exact form for these hosts, so the text after its last hex digit is
    // dropped.
    EXPECT_EQ(CourtMessageParser::normalizedDeliveryLink(local + QStringLiteral("NSData"), testHosts), local);
    // The production host is not canonical for the test hosts, so only the residue goes.
    EXPECT_EQ(CourtMessageParser::normalizedDeliveryLink(QStringLiteral(DELIVERY_LINK "&"), testHosts),
              QStringLiteral(DELIVERY_LINK));
    // The same input gives two results. For the test hosts this is an ordinary link and keeps its
    // ?x; with the default hosts in the next check it is exact and ends at the last hex digit.
    EXPECT_EQ(CourtMessageParser::normalizedDeliveryLink(QStringLiteral(DELIVERY_LINK "?x"), testHosts),
              QStringLiteral(DELIVERY_LINK "?x"));
    EXPECT_EQ(CourtMessageParser::normalizedDeliveryLink(QStringLiteral(DELIVERY_LINK "?x")), QStringLiteral(DELIVERY_LINK));
}

} // namespace
