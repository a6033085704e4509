#include "documents/WebEngineCourtManifestDiscoverer.h"
#include "model/CourtDownloadError.h"

#include "common/TestSupport.h"
#include "documents/FakeCourtSite.h"
#include "documents/SettledDiscovery.h"

#include <QCoroTask>
#include <QDir>
#include <QDirIterator>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <span>
#include <variant>

using namespace std::chrono_literals;

namespace {

// Readable in a failure message: "name <URL>" per document.
QStringList described(const DiscoveredDocuments &documents)
{
    QStringList lines;
    for (const CourtRemoteDocument &document : documents)
        lines.append(document.filename + QStringLiteral(" <") + document.remoteURL.toString() + QLatin1Char('>'));
    return lines;
}

CourtRemoteDocument storageDocument(const char *filename, const char *path)
{
    return {.filename = QString::fromUtf8(filename), .remoteURL = QUrl(QStringLiteral("https://oss.court.test") + QString::fromUtf8(path))};
}

CourtDownloadError errorOf(CourtDownloadError::Case errorCase)
{
    return CourtDownloadError(errorCase);
}

// The program's own hard limit. A session that ends on what its page does gets all of it, so a busy
// machine only makes the test slower; a session that only its budget ends never gets more.
const std::chrono::milliseconds programHardLimit = WebEngineCourtManifestDiscovererConfiguration{}.hardLimit;

// A quiet period no budget reaches, for sessions that only their budget may end.
constexpr std::chrono::milliseconds quietBeyondEveryBudget = 1h;

// A page whose session only its budget ends, and what the budget must show.
struct LimitRow {
    const char *name = "";
    const char *page = "";
    bool pinned = true;
    CourtDownloadError::Case expected = CourtDownloadError::Case::emptyManifest;
    // For a row that expects the ending of a page that listed nothing, which a budget that ended before the
    // browser got anywhere gives too: the court host's path the site must have answered for the row to count.
    const char *answered = nullptr;
};

// The page session against the fake court site. Its timers are short, but the limits that end a
// session with documents stay generous, so a busy machine only makes a test slower.
class CourtPageSessionTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { FakeCourtSite::routeApplication(); }
    static void TearDownTestSuite() { FakeCourtSite::restoreApplicationRoute(); }

    void SetUp() override { ASSERT_TRUE(site().isValid()) << "the fake court site could not start"; }

    static FakeCourtSite &site() { return FakeCourtSite::shared(); }

    static WebEngineCourtManifestDiscovererConfiguration configuration(std::chrono::milliseconds hardLimit = programHardLimit)
    {
        return {.hosts = site().hosts(),
                .clickInterval = 300ms,
                .clickRunCount = 18,
                .quietPeriod = 1500ms,
                .hardLimit = hardLimit,
                .pinnedTestCertificateSha256 = site().certificateSha256()};
    }

    static DiscoveryResult discover(const QString &page, WebEngineCourtManifestDiscovererConfiguration configuration)
    {
        WebEngineCourtManifestDiscoverer discoverer(std::move(configuration));
        return QCoro::waitFor(settled(discoverer.discoverDocuments(FakeCourtSite::pageURL(page), {})));
    }

    // Runs each row's page side by side in a session that only its budget can end, and returns what each
    // ended with. The budget runs from the request, so a browser slow to start can use it up before the
    // page got as far as its row is about; such a session proves nothing, and its row runs again with
    // twice the budget, up to the program's own. A machine that keeps up settles every row at once.
    static std::vector<DiscoveryResult> resultsAtTheBudget(std::span<const LimitRow> rows, std::chrono::milliseconds budget)
    {
        std::vector<DiscoveryResult> results(rows.size());
        std::vector<std::size_t> pending(rows.size());
        std::iota(pending.begin(), pending.end(), std::size_t {0});
        for (;;) {
            const qsizetype firstRequest = site().requests().size();
            std::vector<std::unique_ptr<WebEngineCourtManifestDiscoverer>> discoverers;
            std::vector<QCoro::Task<DiscoveryResult>> sessions;
            for (const std::size_t index : pending) {
                WebEngineCourtManifestDiscovererConfiguration rowConfiguration = configuration(budget);
                rowConfiguration.quietPeriod = quietBeyondEveryBudget;
                if (!rows[index].pinned)
                    rowConfiguration.pinnedTestCertificateSha256.reset();
                discoverers.push_back(std::make_unique<WebEngineCourtManifestDiscoverer>(rowConfiguration));
                sessions.push_back(settled(
                    discoverers.back()->discoverDocuments(FakeCourtSite::pageURL(QString::fromUtf8(rows[index].page)), {})));
            }
            std::vector<std::size_t> unsettled;
            for (std::size_t position = 0; position < pending.size(); ++position) {
                const std::size_t index = pending[position];
                results[index] = QCoro::waitFor(std::move(sessions[position]));
                if (!gotAsFarAsItsRow(rows[index], results[index], firstRequest))
                    unsettled.push_back(index);
            }
            if (unsettled.empty())
                return results;
            if (budget >= programHardLimit) {
                for (const std::size_t index : unsettled)
                    ADD_FAILURE() << rows[index].name << ": the page had not got that far within the program's own hard limit";
                return results;
            }
            pending = std::move(unsettled);
            budget = std::min(2 * budget, programHardLimit);
        }
    }

    static DiscoveryResult resultAtTheBudget(const LimitRow &row, std::chrono::milliseconds budget)
    {
        return resultsAtTheBudget(std::span(&row, 1), budget).front();
    }

private:
    // A budget that ends before the page told the session anything ends it as a page that listed nothing;
    // for a row that expects that ending, the site tells whether the page got as far as the row is about.
    static bool gotAsFarAsItsRow(const LimitRow &row, const DiscoveryResult &result, qsizetype firstRequest)
    {
        if (row.answered) {
            const QList<TestHttpsServer::Request> requests = site().requests().mid(firstRequest);
            const QByteArray tunnel = FakeCourtSite::courtHost.toLatin1() + ":443";
            return std::ranges::any_of(requests, [&row, &tunnel](const TestHttpsServer::Request &request) {
                return request.tunnelTarget == tunnel && request.path == row.answered;
            });
        }
        const auto *error = std::get_if<CourtDownloadError>(&result);
        return !error || error->errorCase() != CourtDownloadError::Case::emptyManifest;
    }
};

// The "many" page: its first 30 entries fetch a document each when clicked, the 31st is never
// clicked, and an image shows a scan from the storage host.
DiscoveredDocuments manyPageDocuments()
{
    DiscoveredDocuments documents;
    for (int index = 1; index <= 30; ++index) {
        const QString name = QStringLiteral("clicked-%1.pdf").arg(index);
        documents.append({.filename = name, .remoteURL = QUrl(QStringLiteral("https://oss.court.test/files/") + name)});
    }
    documents.append(storageDocument("scan.pdf", "/files/scan.pdf"));
    return documents;
}

struct PageRow {
    const char *name;
    const char *page;
    DiscoveredDocuments expected;
};

void PrintTo(const PageRow &row, std::ostream *stream)
{
    *stream << row.name;
}

const PageRow pageRows[] = {
    {"listByXhrInDisplayOrder", "xhr", {storageDocument("2.pdf", "/files/2.pdf"), storageDocument("10.pdf", "/files/10.pdf")}},
    {"pageSeesTheDesktopViewport", "desktop",
     {storageDocument("2.pdf", "/files/2.pdf"), storageDocument("10.pdf", "/files/10.pdf")}},
    {"listByFetchWithRequestObject", "fetch", {storageDocument("传票.pdf", "/files/%E4%BC%A0%E7%A5%A8.pdf")}},
    {"listRecognisedByItsURLAfterARedirect", "moved-list", {storageDocument("moved.pdf", "/files/moved.pdf")}},
    {"firstThirtyEntriesClickedAndImageReported", "many", manyPageDocuments()},
    {"manifestOfExactlyTwoMebibytes", "manifest-size?bytes=2097152", {storageDocument("big.pdf", "/files/big.pdf")}},
};

class PageDocumentsTest : public CourtPageSessionTest, public testing::WithParamInterface<PageRow> {};

TEST_P(PageDocumentsTest, EndsWithTheDocumentsThePageAnnounces)
{
    const DiscoveryResult result = discover(QString::fromUtf8(GetParam().page), configuration());
    ASSERT_TRUE(std::holds_alternative<DiscoveredDocuments>(result)) << std::get<CourtDownloadError>(result).message().toStdString();
    EXPECT_EQ(described(std::get<DiscoveredDocuments>(result)), described(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Pages, PageDocumentsTest, testing::ValuesIn(pageRows),
                         [](const testing::TestParamInfo<PageRow> &info) { return info.param.name; });

// Every document the page announces arrives, however short the quiet period: the 31 announcements of
// the "many" page are posted in one click pass, and the first of them starts the quiet period long
// before the last has crossed the event loop.
TEST_F(CourtPageSessionTest, QuietPeriodEndsOnlyOnceEveryAnnouncedDocumentArrived)
{
    WebEngineCourtManifestDiscovererConfiguration hurried = configuration();
    hurried.quietPeriod = 1ms;
    const DiscoveryResult result = discover(QStringLiteral("many"), hurried);
    ASSERT_TRUE(std::holds_alternative<DiscoveredDocuments>(result)) << std::get<CourtDownloadError>(result).message().toStdString();
    EXPECT_EQ(described(std::get<DiscoveredDocuments>(result)), described(manyPageDocuments()));
}

const char unfinishedListText[] =
    "已等待法院页面60秒，页面仍在列出文书，未能取得完整的 PDF 清单。可点击“重新安全下载”；应用会再次等待并自动扫描页面。";

// A budget that ends before the page went quiet never yields the documents found so far as the list,
// and says that the page had not finished listing, not that it listed nothing.
TEST_F(CourtPageSessionTest, ABudgetEndingBeforeThePageWentQuietEndsWithoutAList)
{
    const LimitRow manyPage = {.name = "manyPage", .page = "many", .expected = CourtDownloadError::Case::incompleteManifest};
    const DiscoveryResult result = resultAtTheBudget(manyPage, 3s);
    ASSERT_TRUE(std::holds_alternative<CourtDownloadError>(result)) << std::get<DiscoveredDocuments>(result).size();
    EXPECT_EQ(std::get<CourtDownloadError>(result), errorOf(CourtDownloadError::Case::incompleteManifest));
    EXPECT_EQ(std::get<CourtDownloadError>(result).message(), QString::fromUtf8(unfinishedListText));
}

// The court page posts malformed messages and a console line that imitates the relay; a frame on the
// storage host posts well-formed ones; a frame on a foreign host is refused. Only the list the court
// page loads itself counts.
TEST_F(CourtPageSessionTest, HearsOnlyWellFormedMessagesFromCourtFrames)
{
    const DiscoveryResult result = discover(QStringLiteral("frames"), configuration());
    ASSERT_TRUE(std::holds_alternative<DiscoveredDocuments>(result)) << std::get<CourtDownloadError>(result).message().toStdString();
    EXPECT_EQ(described(std::get<DiscoveredDocuments>(result)), described({storageDocument("real.pdf", "/files/real.pdf")}));
    EXPECT_TRUE(site().wasRequested(FakeCourtSite::storageHost, "/forge.html"));
    EXPECT_FALSE(site().wasRequested(FakeCourtSite::foreignHost));
}

// The browser's own certificate store may appear in the home folder; no profile data may.
TEST_F(CourtPageSessionTest, KeepsNoProfileDataOnDisk)
{
    ASSERT_TRUE(std::holds_alternative<DiscoveredDocuments>(discover(QStringLiteral("xhr"), configuration())));
    QDirIterator entries(QDir::homePath(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        EXPECT_FALSE(path.contains(QLatin1String("QtWebEngine"), Qt::CaseInsensitive)) << path.toStdString();
    }
}

TEST_F(CourtPageSessionTest, ClicksRevealDocuments)
{
    const DiscoveryResult result = discover(QStringLiteral("click"), configuration());
    ASSERT_TRUE(std::holds_alternative<DiscoveredDocuments>(result)) << std::get<CourtDownloadError>(result).message().toStdString();
    // The order of Chinese names follows the user's locale; the set is what the page announced.
    QStringList found = described(std::get<DiscoveredDocuments>(result));
    found.sort();
    QStringList expected = described({storageDocument("起诉状.pdf", "/files/qisuzhuang.pdf"),
                                      storageDocument("附件.pdf", "/files/%E9%99%84%E4%BB%B6.pdf")});
    expected.sort();
    EXPECT_EQ(found, expected);
}

// Pages that announce nothing usable, or never stop announcing: the hard limit ends each. A refused
// navigation is no failure; a certificate no authority vouches for fails the page's load, and the hard
// limit still ends the session.
const LimitRow limitRows[] = {
    {"manifestWithErrorCode", "error-code", true, CourtDownloadError::Case::emptyManifest, "/api/getWsListBySdbhNew?sdbh=error"},
    {"manifestOverTwoMebibytes", "manifest-size?bytes=2097153", true, CourtDownloadError::Case::emptyManifest,
     "/api/getWsListBySdbhNew?size=2097153"},
    {"redirectOffTheCourtHost", "redirect", true, CourtDownloadError::Case::emptyManifest, "/zxfw/redirect"},
    {"pageThatNeverAnswers", "stall", true, CourtDownloadError::Case::emptyManifest, "/zxfw/stall"},
    {"unverifiedCertificate", "xhr", false, CourtDownloadError::Case::network, nullptr},
    {"pageStillListing", "still-listing", true, CourtDownloadError::Case::incompleteManifest, nullptr},
};

// The sessions run side by side, so the suite waits for one budget, not for six.
TEST_F(CourtPageSessionTest, PagesWithoutUsableDocumentsEndAtTheHardLimit)
{
    const std::vector<DiscoveryResult> results = resultsAtTheBudget(limitRows, 8s);
    for (std::size_t index = 0; index < results.size(); ++index) {
        const LimitRow &row = limitRows[index];
        SCOPED_TRACE(row.name);
        const DiscoveryResult &result = results[index];
        ASSERT_TRUE(std::holds_alternative<CourtDownloadError>(result)) << std::get<DiscoveredDocuments>(result).size();
        const CourtDownloadError &error = std::get<CourtDownloadError>(result);
        EXPECT_EQ(error.errorCase(), row.expected) << error.message().toStdString();
        if (row.expected == CourtDownloadError::Case::network) {
            EXPECT_TRUE(error.detail().startsWith(QStringLiteral("法院送达页面的证书未通过校验"))) << error.detail().toStdString();
        }
        if (row.expected == CourtDownloadError::Case::incompleteManifest) {
            EXPECT_EQ(error.message(), QString::fromUtf8(unfinishedListText));
        }
    }
    EXPECT_TRUE(site().wasRequested(FakeCourtSite::courtHost, "/zxfw/redirect"));
    EXPECT_FALSE(site().wasRequested(FakeCourtSite::foreignHost));
}

// The browser's own error page stands in for an empty error answer; its markup never reaches the user.
TEST_F(CourtPageSessionTest, AServerErrorIsReportedByItsStatus)
{
    const LimitRow serverError = {.name = "serverError", .page = "server-error", .expected = CourtDownloadError::Case::network};
    const DiscoveryResult result = resultAtTheBudget(serverError, 8s);
    ASSERT_TRUE(std::holds_alternative<CourtDownloadError>(result)) << std::get<DiscoveredDocuments>(result).size();
    EXPECT_EQ(std::get<CourtDownloadError>(result),
              CourtDownloadError::network(QStringLiteral("法院送达页面返回 HTTP 状态码 500。")));
}

TEST_F(CourtPageSessionTest, SecondCallWhileRunningIsRefusedAndTheFirstCompletes)
{
    WebEngineCourtManifestDiscoverer discoverer(configuration());
    QCoro::Task<DiscoveryResult> first = settled(discoverer.discoverDocuments(FakeCourtSite::pageURL(QStringLiteral("xhr")), {}));
    const DiscoveryResult second =
        QCoro::waitFor(settled(discoverer.discoverDocuments(FakeCourtSite::pageURL(QStringLiteral("fetch")), {})));
    ASSERT_TRUE(std::holds_alternative<CourtDownloadError>(second));
    EXPECT_EQ(std::get<CourtDownloadError>(second), errorOf(CourtDownloadError::Case::alreadyRunning));

    const DiscoveryResult firstResult = QCoro::waitFor(std::move(first));
    ASSERT_TRUE(std::holds_alternative<DiscoveredDocuments>(firstResult));
    EXPECT_EQ(std::get<DiscoveredDocuments>(firstResult).size(), 2);
}

TEST_F(CourtPageSessionTest, StopRequestEndsTheSessionWithCancelled)
{
    WebEngineCourtManifestDiscoverer discoverer(configuration());
    std::stop_source stop;
    QCoro::Task<DiscoveryResult> discovering =
        settled(discoverer.discoverDocuments(FakeCourtSite::pageURL(QStringLiteral("stall")), stop.get_token()));
    QTimer::singleShot(300ms, [&stop] { stop.request_stop(); });
    const DiscoveryResult result = QCoro::waitFor(std::move(discovering));
    ASSERT_TRUE(std::holds_alternative<CourtDownloadError>(result));
    EXPECT_EQ(std::get<CourtDownloadError>(result), errorOf(CourtDownloadError::Case::cancelled));

    // The discoverer is idle again, and a stop after a session ended touches no later session.
    std::stop_source late;
    const DiscoveryResult next = QCoro::waitFor(settled(discoverer.discoverDocuments(FakeCourtSite::pageURL(QStringLiteral("xhr")), late.get_token())));
    late.request_stop();
    ASSERT_TRUE(std::holds_alternative<DiscoveredDocuments>(next));
    EXPECT_EQ(std::get<DiscoveredDocuments>(next).size(), 2);
}

// The discoverer goes while its page loads: the call ends as cancelled and nothing comes back into it.
TEST_F(CourtPageSessionTest, GoneWhileThePageLoadsTheCallEndsCancelled)
{
    auto discoverer = std::make_unique<WebEngineCourtManifestDiscoverer>(configuration());
    QCoro::Task<DiscoveryResult> discovering =
        settled(discoverer->discoverDocuments(FakeCourtSite::pageURL(QStringLiteral("stall")), {}));
    discoverer.reset();
    const DiscoveryResult result = QCoro::waitFor(std::move(discovering));
    ASSERT_TRUE(std::holds_alternative<CourtDownloadError>(result));
    EXPECT_EQ(std::get<CourtDownloadError>(result), errorOf(CourtDownloadError::Case::cancelled));
}

struct RefusedURLRow {
    const char *name;
    const char *url;
};

void PrintTo(const RefusedURLRow &row, std::ostream *stream)
{
    *stream << row.name;
}

const RefusedURLRow refusedURLRows[] = {
    {"plainHttp", "http://zxfw.court.test/zxfw/xhr"},
    {"outsideDeliveryPath", "https://zxfw.court.test/other/xhr"},
    {"storageHost", "https://oss.court.test/zxfw/xhr"},
};

class RefusedPageURLTest : public CourtPageSessionTest, public testing::WithParamInterface<RefusedURLRow> {};

TEST_P(RefusedPageURLTest, ThrowsBeforeAnySessionStarts)
{
    WebEngineCourtManifestDiscoverer discoverer(configuration());
    const DiscoveryResult refused =
        QCoro::waitFor(settled(discoverer.discoverDocuments(QUrl(QString::fromUtf8(GetParam().url)), {})));
    ASSERT_TRUE(std::holds_alternative<CourtDownloadError>(refused));
    EXPECT_EQ(std::get<CourtDownloadError>(refused), errorOf(CourtDownloadError::Case::untrustedSourceURL));
}

INSTANTIATE_TEST_SUITE_P(Rows, RefusedPageURLTest, testing::ValuesIn(refusedURLRows),
                         [](const testing::TestParamInfo<RefusedURLRow> &info) { return info.param.name; });

struct NavigationRow {
    const char *name;
    const char *url;
    bool allowed;
};

void PrintTo(const NavigationRow &row, std::ostream *stream)
{
    *stream << row.name;
}

const NavigationRow navigationRows[] = {
    {"blankPage", "about:blank", true},
    {"deliveryPage", "https://zxfw.court.test/zxfw/#/pagesAjkj/app/wssd/index?qdbh=1&sdbh=2", true},
    {"storageHost", "https://oss.court.test/files/a.pdf", true},
    {"courtHostOutsideDeliveryPath", "https://zxfw.court.test/admin/", false},
    {"storageHostUnencrypted", "http://oss.court.test/files/a.pdf", false},
    {"courtHostOtherPort", "https://zxfw.court.test:8443/zxfw/", false},
    {"foreignHost", "https://evil.test/zxfw/", false},
    {"dataURL", "data:text/html,<p>x</p>", false},
    {"javascriptURL", "javascript:alert(1)", false},
    {"noURL", "", false},
};

class NavigationRuleTest : public testing::TestWithParam<NavigationRow> {};

TEST_P(NavigationRuleTest, AllowsOnlyTheBlankPageDeliveryPagesAndStorage)
{
    const WebEngineCourtManifestDiscoverer discoverer(
        {.hosts = {.deliveryPageHost = FakeCourtSite::courtHost, .documentStorageHost = FakeCourtSite::storageHost}});
    EXPECT_EQ(discoverer.allowsNavigation(QUrl(QString::fromUtf8(GetParam().url))), GetParam().allowed);
}

INSTANTIATE_TEST_SUITE_P(Rows, NavigationRuleTest, testing::ValuesIn(navigationRows),
                         [](const testing::TestParamInfo<NavigationRow> &info) { return info.param.name; });

struct OrderRow {
    const char *name;
    CourtRemoteDocument first;
    CourtRemoteDocument second;
};

void PrintTo(const OrderRow &row, std::ostream *stream)
{
    *stream << row.name;
}

const OrderRow orderRows[] = {
    {"digitRunsByValue", storageDocument("2.pdf", "/z/2.pdf"), storageDocument("10.pdf", "/a/10.pdf")},
    {"sameNameByURL", storageDocument("a.pdf", "/files/1/a.pdf"), storageDocument("a.pdf", "/files/2/a.pdf")},
    {"caseOnlyDifference", storageDocument("A.pdf", "/files/x.pdf"), storageDocument("a.pdf", "/files/x.pdf")},
    {"letters", storageDocument("b2.pdf", "/b.pdf"), storageDocument("c1.pdf", "/a.pdf")},
};

class DocumentOrderTest : public testing::TestWithParam<OrderRow> {};

TEST_P(DocumentOrderTest, IsAStrictOrder)
{
    const OrderRow &row = GetParam();
    EXPECT_TRUE(WebEngineCourtManifestDiscoverer::documentPrecedes(row.first, row.second));
    EXPECT_FALSE(WebEngineCourtManifestDiscoverer::documentPrecedes(row.second, row.first));
    EXPECT_FALSE(WebEngineCourtManifestDiscoverer::documentPrecedes(row.first, row.first));
}

INSTANTIATE_TEST_SUITE_P(Rows, DocumentOrderTest, testing::ValuesIn(orderRows),
                         [](const testing::TestParamInfo<OrderRow> &info) { return info.param.name; });
}
