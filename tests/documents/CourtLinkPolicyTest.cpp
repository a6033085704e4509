/*
 * Checks the rules CourtLinkPolicy applies on the way from a court message to a saved file: which
 * delivery links may be opened, where a manifest's path leads, and what name the PDF gets. Tables
 * of rows drive the three larger groups, and single tests cover the length limit over many inputs,
 * the host check itself and the step that joins address and name. A refused link or document
 * address shows as a CourtDownloadError, a refused name as an empty optional.
 */
#include "documents/CourtLinkPolicy.h"
#include "model/CourtDownloadError.h"
#include "model/CourtRemoteDocument.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

namespace {
// The two hosts differ, so a document address on the page host can be told from one on the storage
// host.
const CourtHosts separateHosts{.deliveryPageHost = QStringLiteral("zxfw.court.gov.cn"),
                               .documentStorageHost = QStringLiteral("oss.court.example")};

// A link that does not parse or is empty is invalid; one that parses but leads elsewhere is
// untrusted.
enum class LinkVerdict { accepted, invalid, untrusted };

struct LinkRow {
    const char *name;
    const char *link;
    LinkVerdict verdict;
};

void PrintTo(const LinkRow &row, std::ostream *stream)
{
    *stream << row.name;
}

// Dots are resolved before the root is compared: /zxfw/a/../b becomes /zxfw/b and stays inside,
// /zxfw/../x becomes /x and does not. The same holds when dots or slashes are percent-encoded or
// written as backslashes. The root must match as a whole path piece, so /zxfwx fails where /zxfw
// without a slash passes. Capitals in scheme or host make no difference, but a trailing dot on the
// host does.
const LinkRow linkRows[] = {
    {"messageLinkWithCapitalScheme",
     "HTTPS://zxfw.court.gov.cn/zxfw/#/pagesAjkj/app/wssd/index?qdbh=0123456789abcdef0123456789abcdef"
     "&sdbh=0123456789abcdef0123456789abcdef&sdsin=0123456789abcdef0123456789abcdef",
     LinkVerdict::accepted},
    {"capitalHost", "https://ZXFW.Court.Gov.CN/zxfw/", LinkVerdict::accepted},
    {"explicitPort443", "https://zxfw.court.gov.cn:443/zxfw/index", LinkVerdict::accepted},
    {"rootWithoutSlash", "https://zxfw.court.gov.cn/zxfw", LinkVerdict::accepted},
    {"dotSegmentStayingBelowRoot", "https://zxfw.court.gov.cn/zxfw/a/../b", LinkVerdict::accepted},
    {"port8443", "https://zxfw.court.gov.cn:8443/zxfw/", LinkVerdict::untrusted},
    {"userName", "https://someone@zxfw.court.gov.cn/zxfw/", LinkVerdict::untrusted},
    {"userAndPassword", "https://a:b@zxfw.court.gov.cn/zxfw/", LinkVerdict::untrusted},
    {"plainHttp", "http://zxfw.court.gov.cn/zxfw/", LinkVerdict::untrusted},
    {"subdomain", "https://evil.zxfw.court.gov.cn/zxfw/", LinkVerdict::untrusted},
    {"lookalikeSuffix", "https://zxfw.court.gov.cn.evil.example/zxfw/", LinkVerdict::untrusted},
    {"trailingDotHost", "https://zxfw.court.gov.cn./zxfw/", LinkVerdict::untrusted},
    {"pathPrefixOnly", "https://zxfw.court.gov.cn/zxfwx", LinkVerdict::untrusted},
    {"rootFurtherDown", "https://zxfw.court.gov.cn/other/zxfw/", LinkVerdict::untrusted},
    {"dotDotOutOfRoot", "https://zxfw.court.gov.cn/zxfw/../x", LinkVerdict::untrusted},
    {"encodedDotDotOutOfRoot", "https://zxfw.court.gov.cn/zxfw/%2e%2e/x", LinkVerdict::untrusted},
    {"capitalEncodedDotDot", "https://zxfw.court.gov.cn/zxfw/%2E%2E/x", LinkVerdict::untrusted},
    {"encodedSlashesAndDots", "https://zxfw.court.gov.cn/zxfw%2F..%2Fx", LinkVerdict::untrusted},
    {"backslashDotDot", "https://zxfw.court.gov.cn/zxfw\\..\\x", LinkVerdict::untrusted},
    {"dotDotAtEnd", "https://zxfw.court.gov.cn/zxfw/..", LinkVerdict::untrusted},
    {"noPath", "https://zxfw.court.gov.cn", LinkVerdict::untrusted},
    {"relative", "zxfw/", LinkVerdict::untrusted},
    {"empty", "", LinkVerdict::invalid},
    {"brokenHost", "https://[zxfw/", LinkVerdict::invalid},
};

class SourceLinkTest : public testing::TestWithParam<LinkRow> {};

TEST_P(SourceLinkTest, FollowsTheDeliveryLinkRule)
{
    const LinkRow &row = GetParam();
    const QString link = QString::fromUtf8(row.link);
    // The default policy is used here, so these rows also pin the delivery host and root it comes
    // with.
    const CourtLinkPolicy policy;
    try {
        const QUrl url = policy.validatedSourceURL(link);
        // Reached only when nothing was thrown, so a row that expects a refusal fails here and
        // prints the address that got through.
        EXPECT_EQ(row.verdict, LinkVerdict::accepted) << url.toString().toStdString();
        // The link must come back as parsed: checking it may not rewrite the address that is
        // opened later.
        EXPECT_EQ(url, QUrl(link, QUrl::TolerantMode));
    } catch (const CourtDownloadError &error) {
        // Stops on an unexpected refusal, which leaves just invalid and untrusted for the choice
        // below.
        ASSERT_NE(row.verdict, LinkVerdict::accepted) << error.message().toStdString();
        EXPECT_EQ(error.errorCase(), row.verdict == LinkVerdict::invalid ? CourtDownloadError::Case::invalidSourceURL
                                                                         : CourtDownloadError::Case::untrustedSourceURL);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SourceLinkTest, testing::ValuesIn(linkRows),
                         [](const testing::TestParamInfo<LinkRow> &info) { return info.param.name; });

// A null expected address stands for a refusal, so the test has to check the pointer before making
// a string of it.
struct DocumentURLRow {
    const char *name;
    const char *manifestPath;
    const char *expected; // nullptr: untrustedDocumentURL
};

void PrintTo(const DocumentURLRow &row, std::ostream *stream)
{
    *stream << row.name;
}

// Only one leading slash is taken off: //files/a.pdf keeps the other and stays on the storage
// host, where ordinary URL resolution would read "files" as the host. In the credentials row the
// real host is the storage host and the part before the @ is a user name, which is enough to
// refuse it.
const DocumentURLRow documentURLRows[] = {
    {"absolutePath", "/files/a.pdf", "https://oss.court.example/files/a.pdf"},
    {"relativePath", "files/a.pdf", "https://oss.court.example/files/a.pdf"},
    {"onlyOneSlashRemoved", "//files/a.pdf", "https://oss.court.example//files/a.pdf"},
    {"chinesePath", "/files/传票.pdf", "https://oss.court.example/files/%E4%BC%A0%E7%A5%A8.pdf"},
    {"absoluteStorageURL", "https://oss.court.example/x/b.pdf?sig=1", "https://oss.court.example/x/b.pdf?sig=1"},
    {"plainHttpOnStorageHost", "http://oss.court.example/a.pdf", nullptr},
    {"pageHostIsNotStorage", "https://zxfw.court.gov.cn/a.pdf", nullptr},
    {"otherHost", "https://evil.example/a.pdf", nullptr},
    {"credentials", "https://evil.example@oss.court.example/a.pdf", nullptr},
    {"otherPort", "https://oss.court.example:8443/a.pdf", nullptr},
};

class DocumentURLTest : public testing::TestWithParam<DocumentURLRow> {};

TEST_P(DocumentURLTest, ResolvesOnTheStorageHostOnly)
{
    const DocumentURLRow &row = GetParam();
    const CourtLinkPolicy policy(separateHosts);
    try {
        const QUrl url = policy.documentURL(QString::fromUtf8(row.manifestPath));
        // Must be an ASSERT, because the next line reads the string.
        ASSERT_NE(row.expected, nullptr) << url.toString().toStdString();
        // The fully encoded form is compared, since the default form may show Chinese characters
        // undecorated.
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString::fromUtf8(row.expected));
    } catch (const CourtDownloadError &error) {
        EXPECT_EQ(row.expected, nullptr) << error.message().toStdString();
        EXPECT_EQ(error.errorCase(), CourtDownloadError::Case::untrustedDocumentURL);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, DocumentURLTest, testing::ValuesIn(documentURLRows),
                         [](const testing::TestParamInfo<DocumentURLRow> &info) { return info.param.name; });

// Inputs are QStrings because some rows build theirs with repeated(); nullopt means that no PDF
// name can be made.
struct FileNameRow {
    const char *name;
    QString input;
    std::optional<QString> expected;
};

void PrintTo(const FileNameRow &row, std::ostream *stream)
{
    *stream << row.name;
}

// The count is of pieces, not characters or bytes: an e with a combining accent is one piece of
// two code points and three bytes.
QString repeated(const char *piece, int count)
{
    return QString::fromUtf8(piece).repeated(count);
}

// Two limits apply to the finished name, extension included. ASCII meets the 180 character limit
// first: 176 letters and .pdf. Chinese meets the byte limit first: 65 characters of three bytes
// and .pdf make 199 bytes, and one more would make 202. A name that is cut ends in a lowercase
// .pdf, while one that fits keeps .PDF as written. If even the first character is too long, as an
// e with 120 accents at 241 bytes, a fixed stem replaces it. Blanks are trimmed before leading
// dots go, so ". x.pdf" keeps its inner blank.
const FileNameRow fileNameRows[] = {
    {"percentEncodedChinese", QStringLiteral("%E4%BC%A0%E7%A5%A8.pdf"), QStringLiteral("传票.pdf")},
    {"lastPieceAfterSlashOrBackslash", QStringLiteral("a\\b/c:d.pdf"), QStringLiteral("c_d.pdf")},
    {"encodedSlashesAreSplitToo", QStringLiteral("..%2F..%2Fetc%2Fx.pdf"), QStringLiteral("x.pdf")},
    {"leadingDotsRemoved", QStringLiteral("..x.pdf"), QStringLiteral("x.pdf")},
    {"trimmingBeforeDots", QStringLiteral(". x.pdf"), QStringLiteral(" x.pdf")},
    {"doubledExtensionReduced", QStringLiteral("a.PDF.pdf"), QStringLiteral("a.PDF")},
    {"fiveCharacters", QStringLiteral("a.pdf"), QStringLiteral("a.pdf")},
    {"extensionAlone", QStringLiteral(".pdf"), std::nullopt},
    {"notPdf", QStringLiteral("report.pd"), std::nullopt},
    {"onlySlashes", QStringLiteral("///"), std::nullopt},
    {"malformedEscapeKept", QStringLiteral("%zz.pdf"), QStringLiteral("%zz.pdf")},
    {"invalidUtf8EscapeKept", QStringLiteral("%FF.pdf"), QStringLiteral("%FF.pdf")},
    {"unsafeCharactersReplaced", QStringLiteral("a*b?c\"d<e>f|g.pdf"), QStringLiteral("a_b_c_d_e_f_g.pdf")},
    {"controlAndFormatReplaced", QStringLiteral("a\tb\u200Bc\u202Ed.pdf"), QStringLiteral("a_b_c_d.pdf")},
    {"surroundingBlanksTrimmed", QStringLiteral("\u3000 传票.pdf  "), QStringLiteral("传票.pdf")},
    // A line break is a control character, replaced before trimming.
    {"trailingLineBreakSpoilsTheExtension", QStringLiteral("传票.pdf\n"), std::nullopt},
    {"longAsciiCutTo180", repeated("a", 296) + QStringLiteral(".PDF"), repeated("a", 176) + QStringLiteral(".pdf")},
    {"asciiAt180Kept", repeated("a", 176) + QStringLiteral(".PDF"), repeated("a", 176) + QStringLiteral(".PDF")},
    {"asciiAt181Cut", repeated("a", 177) + QStringLiteral(".pdf"), repeated("a", 176) + QStringLiteral(".pdf")},
    // Three bytes a character: 180 characters would be 532 bytes, past the file system's 255.
    {"longChineseFitsTheByteLimit", repeated("传", 176) + QStringLiteral(".pdf"), repeated("传", 65) + QStringLiteral(".pdf")},
    {"chineseUnderTheByteLimitKept", repeated("传", 64) + QStringLiteral(".PDF"), repeated("传", 64) + QStringLiteral(".PDF")},
    {"byteCutKeepsWholeCharacters", repeated("e\xCC\x81", 100) + QStringLiteral(".pdf"),
     repeated("e\xCC\x81", 65) + QStringLiteral(".pdf")},
    {"firstCharacterPastTheByteLimitGivesAVisibleStem", QStringLiteral("e") + repeated("\xCC\x81", 120) + QStringLiteral("x.pdf"),
     QStringLiteral("文书.pdf")},
};

class SanitizedFileNameTest : public testing::TestWithParam<FileNameRow> {};

TEST_P(SanitizedFileNameTest, GivesASafePdfName)
{
    const FileNameRow &row = GetParam();
    EXPECT_EQ(CourtLinkPolicy::sanitizedPDFFilename(row.input), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, SanitizedFileNameTest, testing::ValuesIn(fileNameRows),
                         [](const testing::TestParamInfo<FileNameRow> &info) { return info.param.name; });

TEST(SanitizedFileNameTest, EverySanitisedNameFitsTheFileSystemWithRoomForAConflictStamp)
{
    // The pieces take 1, 3, 4 and 8 bytes in UTF-8, and the last is two code points shown as one
    // character, so cuts fall at different places within a piece.
    for (const QString &piece : {QStringLiteral("a"), QStringLiteral("传"), QStringLiteral("𠀀"), QStringLiteral("👩🏽")}) {
        // Counts run 1, 8, 15 and so on to 295, from names that fit to names well past both
        // limits.
        for (int count = 1; count < 300; count += 7) {
            const std::optional<QString> name = CourtLinkPolicy::sanitizedPDFFilename(piece.repeated(count) + QStringLiteral(".pdf"));
            ASSERT_TRUE(name.has_value());
            EXPECT_LE(name->toUtf8().size(), CourtLinkPolicy::maximumFileNameBytes);
            // The first piece must survive whole, so neither a surrogate pair nor the skin tone
            // may be torn from it.
            EXPECT_TRUE(name->startsWith(piece));
            EXPECT_TRUE(name->toLower().endsWith(QStringLiteral(".pdf")));
        }
    }
}

// Tests the host check without a policy object. Port 443 written out equals no port, any path is
// accepted, and a relative address has no host to match. When no host is configured nothing may
// match.
TEST(TrustTest, RequiresHttpsOnTheExactHostWithoutCredentialsOrOtherPort)
{
    const QString host = QStringLiteral("oss.court.example");
    EXPECT_TRUE(CourtLinkPolicy::isTrusted(QUrl(QStringLiteral("https://oss.court.example/a")), host));
    EXPECT_TRUE(CourtLinkPolicy::isTrusted(QUrl(QStringLiteral("https://oss.court.example:443/a")), host));
    EXPECT_FALSE(CourtLinkPolicy::isTrusted(QUrl(QStringLiteral("https://oss.court.example:444/a")), host));
    EXPECT_FALSE(CourtLinkPolicy::isTrusted(QUrl(QStringLiteral("wss://oss.court.example/a")), host));
    EXPECT_FALSE(CourtLinkPolicy::isTrusted(QUrl(QStringLiteral("https://u@oss.court.example/a")), host));
    EXPECT_FALSE(CourtLinkPolicy::isTrusted(QUrl(QStringLiteral("/a")), host));
    EXPECT_FALSE(CourtLinkPolicy::isTrusted(QUrl(QStringLiteral("https://oss.court.example/a")), QString()));
}

TEST(RemoteDocumentTest, NamesTheDocumentAfterTheDecodedLastPathComponent)
{
    const CourtLinkPolicy policy(separateHosts);
    // The file name is decoded for display and saving, while the address keeps its
    // percent-encoding.
    const std::optional<CourtRemoteDocument> document =
        policy.remoteDocument(QStringLiteral("/files/%E4%BC%A0%E7%A5%A8.pdf"));
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(document->filename, QStringLiteral("传票.pdf"));
    EXPECT_EQ(document->remoteURL, QUrl(QStringLiteral("https://oss.court.example/files/%E4%BC%A0%E7%A5%A8.pdf")));

    // An address that documentURL() would refuse with an exception gives no document here; the
    // second path fails on its name instead.
    EXPECT_FALSE(policy.remoteDocument(QStringLiteral("http://oss.court.example/a.pdf")).has_value());
    EXPECT_FALSE(policy.remoteDocument(QStringLiteral("/files/a.docx")).has_value());
}
}
