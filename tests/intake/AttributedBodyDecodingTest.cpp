/*
 * Builds byte streams in the shape of a stored rich-text body and checks the text and first link
 * that CourtMessageParser::decodeAttributedBody reads from them. The helpers nest: names, text and
 * links each get a length in front, storedBody puts the class names before the text, and the
 * attribute helpers supply what follows it. One table feeds the parameterised test, mixing built
 * bodies with hand-written bytes. The remaining tests reach the decoder through parse, use a text
 * too long for a one-byte length, and repeat a broken link many times.
 */
#include "intake/CourtMessageParser.h"

#include "common/TestSupport.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <ostream>

// The stored rich-text body as the Messages application writes it: a typed stream that names its
// classes in ASCII, holds the text as UTF-8 behind a length, and appends the attribute runs.
namespace {

// Failure messages name the table row instead of dumping its bytes.
template <typename Row>
    requires requires(const Row &row) { row.name; }
// GoogleTest finds this overload by argument-dependent lookup because the row types live in the
// same unnamed namespace; the constraint makes it win over the library's generic printer for types
// with a name member.
void PrintTo(const Row &row, std::ostream *stream)
{
    *stream << row.name;
}

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A macro, not a constant, so that it can be pasted between string literals in the rows. Each of
// the three query values holds 32 hex digits, and the whole link is 172 bytes long.
#define DELIVERY_LINK                                                                                                 \
    "https://zxfw.court.gov.cn/zxfw/#/pagesAjkj/app/wssd/index?qdbh=0123456789abcdef0123456789ABCDEF"                 \
    "&sdbh=fedcba9876543210FEDCBA9876543210&sdsin=00112233445566778899aabbccddeeff"

// The literal's bytes, embedded NULs included.
template <qsizetype size>
QByteArray raw(const char (&literal)[size])
{
    // Takes the size from the array type and drops the closing NUL. A QByteArray made from a plain
    // pointer would stop at the first NUL, so pieces containing \x00 have to come through here.
    return QByteArray(literal, size - 1);
}

QByteArray lengthPrefixed(const QByteArray &bytes)
{
    QByteArray result;
    // Lengths up to 127 fit in one byte. Longer ones become \x81 and two bytes, low byte first:
    // the 172-byte delivery link gives 81 AC 00. Two bytes hold at most 65535, so the input has to
    // stay within that.
    if (bytes.size() < 0x80) {
        result.append(static_cast<char>(bytes.size()));
    } else {
        result.append('\x81');
        result.append(static_cast<char>(bytes.size() & 0xFF));
        result.append(static_cast<char>((bytes.size() >> 8) & 0xFF));
    }
    return result + bytes;
}

QByteArray className(const char *name)
{
    // The closing NUL is added with raw because QByteArray("\x00") would be empty.
    return QByteArray("\x84\x84\x84") + lengthPrefixed(name) + raw("\x00");
}

QByteArray messagePartAttributes()
{
    return raw("\x86\x84\x02iI\x01\x92") + className("NSDictionary") + QByteArray("\x94\x84\x01i\x01\x92\x84\x96\x96")
        + lengthPrefixed("__kIMMessagePartAttributeName") + QByteArray("\x86\x92") + className("NSNumber")
        + className("NSValue") + raw("\x94\x84\x01*\x84\x99\x99\x00\x86");
}

// Goes after messagePartAttributes in the rows, so a link in the attributes comes later in the
// stream than the text. That order lets a row test which occurrence is taken.
QByteArray linkAttributes(const QByteArray &url)
{
    return QByteArray("\x92\x84\x96\x96") + lengthPrefixed("__kIMLinkAttributeName") + QByteArray("\x86\x92")
        + className("NSURL") + QByteArray("\x84\x96\x96") + lengthPrefixed("NSString") + QByteArray("\x01\x94\x84\x01+")
        + lengthPrefixed(url) + raw("\x86\x86");
}

QByteArray storedBody(const QByteArray &text, const QByteArray &attributes)
{
    return QByteArray("\x04\x0bstreamtyped\x81\xe8\x03\x84\x01@") + className("NSAttributedString") + QByteArray("\x84")
        + className("NSObject") + QByteArray("\x85\x92") + className("NSString") + QByteArray("\x01\x94\x84\x01+")
        + lengthPrefixed(text) + attributes;
}

struct DecodeRow {
    // Also serves as the suffix of the generated test name, so it has to be unique in the table
    // and use only ASCII letters and digits.
    const char *name;
    QByteArray bytes;
    const char *body;
    // Null means that no link may be found.
    const char *link;
};

const char noticeText[] = "【北京市朝阳区人民法院】张三您好，（2024）京0105民初12345号案件有文书送达，请于2024年3月5日前联系010-12345678。";

// Literals such as "\x01" "2024" are split because a hex escape swallows every hex digit after it.
// In malformedUtf8Skipped, broken sequences vanish, and so do the valid emoji, é and single A,
// leaving just the Han characters. The overlong E0 80 B0 would decode to 0x30, the digit 0, which
// is otherwise kept, so the row shows that the encoding itself is refused. In
// otherLinkRunsPastTextIntoResidue the body keeps the trailing %& while the link loses it.
const DecodeRow decodeRows[] = {
    {"plainText", storedBody(noticeText, messagePartAttributes()), noticeText, nullptr},
    {"textWithLink",
     storedBody(QByteArray("【北京市朝阳区人民法院】请查看文书：") + DELIVERY_LINK,
                messagePartAttributes() + linkAttributes(DELIVERY_LINK)),
     "【北京市朝阳区人民法院】请查看文书：" DELIVERY_LINK, DELIVERY_LINK},
    {"linkOnlyInAttributesIsAppended",
     storedBody("【北京市朝阳区人民法院】请点击短信中的链接查看文书", messagePartAttributes() + linkAttributes(DELIVERY_LINK)),
     "【北京市朝阳区人民法院】请点击短信中的链接查看文书 " DELIVERY_LINK, DELIVERY_LINK},
    {"linkRunsPastTextIntoResidue",
     storedBody(QByteArray("【某某人民法院】文书：") + DELIVERY_LINK + "WHttpURL/x?y", raw("\x86\x84")),
     "【某某人民法院】文书：" DELIVERY_LINK, DELIVERY_LINK},
    {"otherLinkRunsPastTextIntoResidue",
     storedBody("【某某人民法院】文书：https://court.example.cn/s/abc%&Wversion1", raw("\x86")),
     "【某某人民法院】文书：https://court.example.cn/s/abc%&", "https://court.example.cn/s/abc"},
    {"linkBeforeFullWidthCommaTakesTheNextOccurrence",
     storedBody(QByteArray("【某某人民法院】") + DELIVERY_LINK + "，请查收", messagePartAttributes() + linkAttributes(DELIVERY_LINK)),
     "【某某人民法院】" DELIVERY_LINK "，请查收", DELIVERY_LINK},
    {"linkBeforeFullWidthCommaWithoutAnotherOccurrence",
     storedBody("【某某人民法院】https://example.org/a，请查收", raw("\x86")),
     "【某某人民法院】https://example.org/a，请查收", nullptr},
    {"httpAfterFailedHttps",
     raw("\x01https://example.org/\xe3\x80\x01\xe9\x80\x9a\xe7\x9f\xa5 http://example.org/b\x86"),
     "https://example.org/通知 http://example.org/b", "http://example.org/b"},
    {"shortWordsDroppedNumbersKept",
     raw("\x01Hello\x01" "2024\x01" "010-12345678\x01(12)\x01" "abc\x01") + u("【某某法院】通知").toUtf8(),
     "2024010-12345678(12)【某某法院】通知", nullptr},
    {"leadingArchiveWordRemoved", QByteArray("\x08NSString\x01") + u("【某某法院】通知").toUtf8(), "【某某法院】通知", nullptr},
    {"malformedUtf8Skipped",
     raw("\xe4\xb8\xad\xc0\xaf\xe5\x9b\xbd\xed\xa0\x80\x80\xbf\xe6\xb3\x95\xf0\x9f\x98\x80\xe9\x99\xa2\xc3\xa9"
                "\xe4\x41\xe4\xb8\xad\xff\xfe\xf8\x88\x80\x80\x80\xe6\x96\x87\xe4\xb8"),
     "中国法院中文", nullptr},
    {"overlongSequenceOfAcceptedScalarSkipped", raw("\xe0\x80\xb0\xe4\xb8\xad"), "中", nullptr},
    {"empty", QByteArray(), "", nullptr},
};

class AttributedBodyDecodingTest : public testing::TestWithParam<DecodeRow> {};

TEST_P(AttributedBodyDecodingTest, ReadsTextAndFirstLink)
{
    const DecodeRow &row = GetParam();
    const CourtMessageParser::DecodedAttributedBody decoded = CourtMessageParser::decodeAttributedBody(row.bytes);
    EXPECT_EQ(decoded.body, u(row.body));
    // Null is mapped to nullopt by hand, since u(nullptr) would give an optional holding an empty
    // string, which is not equal to no link.
    EXPECT_EQ(decoded.link, row.link ? std::optional<QString>(u(row.link)) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Rows, AttributedBodyDecodingTest, testing::ValuesIn(decodeRows),
                         [](const testing::TestParamInfo<DecodeRow> &info) { return info.param.name; });

TEST(AttributedBodyParseTest, RowWithoutTextIsParsedFromItsStoredBody)
{
    // The link stands in both the text and the attributes. The expected body equals the text
    // alone, so a link that is already there is not appended again.
    const QByteArray text = QByteArray("【杭州市西湖区人民法院】你申请执行与张三借款合同纠纷一案，（2024）浙0106执123号，请查看：") + DELIVERY_LINK;
    const std::optional<ParsedCourtMessage> parsed = CourtMessageParser::parse(
        99, QDateTime(QDate(2024, 3, 1), QTime(9, 0), QTimeZone::utc()), QStringLiteral("+86 12368"), std::nullopt,
        storedBody(text, messagePartAttributes() + linkAttributes(DELIVERY_LINK)));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->body, QString::fromUtf8(text));
    EXPECT_EQ(parsed->courtName, u("杭州市西湖区人民法院"));
    EXPECT_EQ(parsed->caseNumber, u("（2024）浙0106执123号"));
    EXPECT_EQ(parsed->partyNames, QStringList {u("张三")});
    EXPECT_EQ(parsed->originalURL, QStringLiteral(DELIVERY_LINK));
}

TEST(AttributedBodyParseTest, LongTextUsesTheWideLength)
{
    QByteArray text = "【某某人民法院】";
    // The prefix takes 24 bytes and each sentence 39, so the loop stops at 24 + 15 * 39 = 609
    // bytes, which lengthPrefixed writes as 81 61 02.
    while (text.size() < 600)
        text += "本院依法向你送达诉讼文书，";
    const CourtMessageParser::DecodedAttributedBody decoded =
        CourtMessageParser::decodeAttributedBody(storedBody(text, messagePartAttributes()));
    EXPECT_EQ(decoded.body, QString::fromUtf8(text));
}

TEST(AttributedBodyParseTest, ManyBrokenLinkOccurrencesStayFast)
{
    // Each occurrence fails to decode at the same far end; the reader must not rescan the stretch
    // for every one of them.
    QByteArray bytes;
    // This makes 1.6 million bytes. Reading to the end from each of the 200000 starts would visit
    // about 160 billion bytes.
    for (int index = 0; index < 200000; ++index)
        bytes += "https://";
    // Two bytes of a three-byte character, so the sequence breaks off at the end of the data.
    bytes += "\xe3\x80";
    const CourtMessageParser::DecodedAttributedBody decoded = CourtMessageParser::decodeAttributedBody(bytes);
    EXPECT_EQ(decoded.link, std::nullopt);
}

} // namespace
