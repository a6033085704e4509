/*
 * Runs NetworkCourtPDFFetcher against a local HTTPS server reached through a proxy, and checks the
 * bytes it returns, the error it ends with and the requests that reached the server. A typical
 * test installs a handler on the server, builds a fetcher from configuration(), then blocks in
 * fetch() or failureOf() until the coroutine settles. The certificates are static and live as long
 * as a suite, while the server, its handler and its request log belong to one test, so request
 * counts start from zero. A handler has to be in place before the fetch that needs it starts. The
 * last test passes a fetched body on to SecurePDFStager.
 */
#include "documents/NetworkCourtPDFFetcher.h"
#include "documents/SecurePDFStager.h"
#include "model/CourtDownloadError.h"

#include "common/AwaitTask.h"
#include "common/TestSupport.h"
#include "documents/TestCertificates.h"
#include "documents/TestHttpsServer.h"

#include <QCoroTask>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <variant>

using namespace std::chrono_literals;

namespace {
const QString storageHost = QStringLiteral("oss.court.example");
const QByteArray pdfBody = "%PDF-1.4\n% test document\n%%EOF\n";

// The path is appended as it stands, so it has to begin with a slash.
QUrl storageURL(const char *path)
{
    return QUrl(QStringLiteral("https://oss.court.example") + QString::fromUtf8(path));
}

TestHttpsServer::Response pdfResponse(QByteArray body = pdfBody)
{
    // The size is read before the body is moved: designated initializers run in order, so
    // body.size() inside the braces would look at an array already moved from.
    const qint64 length = body.size();
    return {.headers = {{"Content-Type", "application/pdf"}}, .body = std::move(body), .declaredLength = length};
}

// The declared length of 0 ends the response at its head; without one, the body would end when the
// connection closes.
TestHttpsServer::Response redirectTo(const QByteArray &location)
{
    return {.status = 302, .headers = {{"Location", location}}, .declaredLength = 0};
}

using FetchResult = std::variant<QByteArray, CourtDownloadError>;

// waitFor does not carry an exception out of a suspended task: catch it inside and hand it back as a value.
QCoro::Task<FetchResult> settled(QCoro::Task<QByteArray> fetching)
{
    // CourtDownloadError is the one exception type turned into a value; anything else still leaves
    // the task as an exception.
    try {
        co_return co_await std::move(fetching);
    } catch (const CourtDownloadError &error) {
        co_return error;
    }
}

class NetworkCourtPDFFetcherTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The certificates are generated for evil.example too, so when that host is refused the
        // cause is the fetcher's own check and not a host name the certificates lack.
        certificates = new TestCertificates(TestCertificates::generate({storageHost, QStringLiteral("evil.example")}));
    }
    static void TearDownTestSuite()
    {
        // The parameterized fixtures below inherit these two functions, and googletest runs them
        // once per suite. The shared pointer is therefore filled and cleared again for each suite,
        // one after the other.
        delete certificates;
        certificates = nullptr;
    }

    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so the tests can use
        // certificates and server without checking them again.
        ASSERT_TRUE(certificates->isValid()) << "the openssl command could not make the test certificates";
        server = std::make_unique<TestHttpsServer>(certificates->serverConfiguration());
        ASSERT_TRUE(server->start());
    }

    // Reads certificates and server, so it works only after SetUp has run. The proxy takes
    // connections for any host name to the test server, so the invented names need no DNS entry.
    // The 20 s and 30 s limits leave room for an ordinary local exchange; tests about limits
    // change a copy.
    NetworkCourtPDFFetcherConfiguration configuration() const
    {
        return {.hosts = {.deliveryPageHost = QStringLiteral("zxfw.court.gov.cn"), .documentStorageHost = storageHost},
                .tlsConfiguration = certificates->clientConfiguration(),
                .proxy = server->proxy(),
                .idleTimeout = 20s,
                .transferTimeout = 30s};
    }

    // A failed fetch is recorded as a non-fatal test failure and gives an empty array, so the test
    // goes on and its comparison with the expected body fails as well.
    static QByteArray fetch(NetworkCourtPDFFetcher &fetcher, const QUrl &url)
    {
        // waitFor runs an event loop until the task ends, so network events are still handled
        // while the test blocks here.
        const FetchResult result = QCoro::waitFor(settled(fetcher.fetch(url)));
        if (const CourtDownloadError *error = std::get_if<CourtDownloadError>(&result))
            ADD_FAILURE() << "the fetch failed: " << error->message().toStdString();
        return std::holds_alternative<QByteArray>(result) ? std::get<QByteArray>(result) : QByteArray();
    }

    // The error a fetch ends with; fails the test when it succeeds.
    static std::optional<CourtDownloadError> failureOf(NetworkCourtPDFFetcher &fetcher, const QUrl &url)
    {
        const FetchResult result = QCoro::waitFor(settled(fetcher.fetch(url)));
        if (const QByteArray *body = std::get_if<QByteArray>(&result)) {
            ADD_FAILURE() << "the fetch returned " << body->size() << " bytes";
            // An empty optional equals no error value, so a caller that compares the result
            // directly with an expected error fails too.
            return std::nullopt;
        }
        return std::get<CourtDownloadError>(result);
    }

    static inline TestCertificates *certificates = nullptr;
    // Destroyed with the fixture, after the locals of the test body, so a fetcher made in a test
    // goes before the server it talks to.
    std::unique_ptr<TestHttpsServer> server;
};

TEST_F(NetworkCourtPDFFetcherTest, ReturnsTheBodyWithoutCookiesOrCompression)
{
    server->setHandler([](const TestHttpsServer::Request &) {
        TestHttpsServer::Response response = pdfResponse();
        // Path=/ and Secure make the cookie apply to the second HTTPS URL as well, so its absence
        // from request 1 shows that the fetcher did not keep it.
        response.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("session=secret; Path=/; Secure")));
        return response;
    });
    NetworkCourtPDFFetcher fetcher(configuration());

    // Both fetches must use the same fetcher: a cookie kept from the first answer could not show
    // up in a new one.
    EXPECT_EQ(fetch(fetcher, storageURL("/files/a.pdf")), pdfBody);
    EXPECT_EQ(fetch(fetcher, storageURL("/files/b.pdf")), pdfBody);

    const QList<TestHttpsServer::Request> requests = server->requests();
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].tunnelTarget, QByteArray("oss.court.example:443"));
    EXPECT_EQ(requests[0].path, QByteArray("/files/a.pdf"));
    // "identity" asks for the body without content coding, so the bytes counted and returned are
    // those of the PDF itself.
    EXPECT_EQ(requests[0].headers.value("accept-encoding"), QByteArray("identity"));
    EXPECT_FALSE(requests[1].headers.contains("cookie"));
}

TEST_F(NetworkCourtPDFFetcherTest, FollowsRedirectsThatStayOnTheStorageHost)
{
    // The first hop has a relative Location and the second an absolute one; both resolve to the
    // storage host. The three requests are /start.pdf, /moved.pdf and /final.pdf, the last at
    // index 2.
    server->setHandler([](const TestHttpsServer::Request &request) {
        if (request.path == "/start.pdf")
            return redirectTo("/moved.pdf");
        if (request.path == "/moved.pdf")
            return redirectTo("https://oss.court.example/final.pdf");
        return pdfResponse();
    });
    NetworkCourtPDFFetcher fetcher(configuration());

    EXPECT_EQ(fetch(fetcher, storageURL("/start.pdf")), pdfBody);
    ASSERT_EQ(server->requests().size(), 3);
    EXPECT_EQ(server->requests()[2].path, QByteArray("/final.pdf"));
}

TEST_F(NetworkCourtPDFFetcherTest, GivesUpOnARedirectLoop)
{
    server->setHandler([](const TestHttpsServer::Request &) { return redirectTo("/loop.pdf"); });
    NetworkCourtPDFFetcher fetcher(configuration());

    EXPECT_EQ(failureOf(fetcher, storageURL("/loop.pdf")), CourtDownloadError::network(QStringLiteral("重定向次数过多。")));
    // The first request follows no redirect, hence the extra one: the server sees it plus one
    // request for each redirect followed, and the answer to the last is not followed any more.
    EXPECT_EQ(server->requests().size(), NetworkCourtPDFFetcher::maximumRedirects + 1);
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
// The location is sent unchanged as the Location header of the second hop.
struct RedirectRow {
    const char *name;
    const char *location;
};

// googletest finds this overload through the argument's namespace and prints the row's name in
// place of its raw bytes.
void PrintTo(const RedirectRow &row, std::ostream *stream)
{
    *stream << row.name;
}

// Each is refused at the hop that leaves the storage host, after a first hop that stays on it.
const RedirectRow refusedRedirectRows[] = {
    {"otherHost", "https://evil.example/a.pdf"},
    {"plainHttp", "http://oss.court.example/a.pdf"},
    {"otherPort", "https://oss.court.example:8443/a.pdf"},
    {"credentials", "https://user@oss.court.example/a.pdf"},
};

class RefusedRedirectTest : public NetworkCourtPDFFetcherTest, public testing::WithParamInterface<RedirectRow> {};

TEST_P(RefusedRedirectTest, EndsWithTheRedirectStatusAndFetchesNothingThere)
{
    const QByteArray location = GetParam().location;
    // The location is captured by value because the server keeps the handler and outlives this
    // local.
    server->setHandler([location](const TestHttpsServer::Request &request) {
        if (request.path == "/start.pdf")
            return redirectTo("/second.pdf");
        if (request.path == "/second.pdf")
            return redirectTo(location);
        // Reached only if the refused redirect is followed after all; the fetch would then succeed
        // and failureOf would report the bytes.
        return pdfResponse();
    });
    NetworkCourtPDFFetcher fetcher(configuration());

    const std::optional<CourtDownloadError> failure = failureOf(fetcher, storageURL("/start.pdf"));
    ASSERT_TRUE(failure.has_value());
    // The error carries the status of the redirect that was refused, not a separate kind of error
    // for its target.
    EXPECT_EQ(*failure, CourtDownloadError::httpStatus(302));
    // /start.pdf and /second.pdf; a third request would mean that the refused location was
    // fetched.
    EXPECT_EQ(server->requests().size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Rows, RefusedRedirectTest, testing::ValuesIn(refusedRedirectRows),
                         [](const testing::TestParamInfo<RedirectRow> &info) { return info.param.name; });

TEST_F(NetworkCourtPDFFetcherTest, RefusesAnUntrustedURLWithoutARequest)
{
    NetworkCourtPDFFetcher fetcher(configuration());
    // A wrong scheme, a foreign host, and the delivery page host. The last is part of the
    // configuration, yet being known as the page host does not make it a source of documents.
    for (const char *url : {"http://oss.court.example/a.pdf", "https://evil.example/a.pdf", "https://zxfw.court.gov.cn/a.pdf"}) {
        const std::optional<CourtDownloadError> failure = failureOf(fetcher, QUrl(QString::fromLatin1(url)));
        ASSERT_TRUE(failure.has_value()) << url;
        EXPECT_EQ(failure->errorCase(), CourtDownloadError::Case::untrustedDocumentURL) << url;
    }
    EXPECT_TRUE(server->requests().isEmpty());
}

TEST_F(NetworkCourtPDFFetcherTest, AcceptsOnlyStatus200)
{
    for (const int status : {206, 304, 404, 500}) {
        server->setHandler([status](const TestHttpsServer::Request &) {
            // The body is a complete PDF each time, so the status is all that can cause the
            // refusal, even for 206, which belongs to the success class.
            TestHttpsServer::Response response = pdfResponse();
            response.status = status;
            return response;
        });
        NetworkCourtPDFFetcher fetcher(configuration());
        EXPECT_EQ(failureOf(fetcher, storageURL("/a.pdf")), CourtDownloadError::httpStatus(status));
    }
}

TEST_F(NetworkCourtPDFFetcherTest, CapHoldsForTheBytesReceived)
{
    // Both sides of the limit: 100000 bytes pass and 100001 fail.
    constexpr qint64 cap = 100000;
    NetworkCourtPDFFetcherConfiguration limited = configuration();
    limited.maximumBytes = cap;
    NetworkCourtPDFFetcher fetcher(limited);

    // Without a declared length the body ends when the connection closes.
    server->setHandler([](const TestHttpsServer::Request &request) {
        const qint64 size = request.path == "/exact.pdf" ? cap : cap + 1;
        // The filler makes up the rest of the wanted size: pdfBody has 31 bytes, so /exact.pdf
        // gets 99969 more and /over.pdf 99970.
        return TestHttpsServer::Response{.body = pdfBody, .fillerBytes = size - pdfBody.size()};
    });
    EXPECT_EQ(fetch(fetcher, storageURL("/exact.pdf")).size(), cap);
    EXPECT_EQ(failureOf(fetcher, storageURL("/over.pdf")),
              CourtDownloadError(CourtDownloadError::Case::responseTooLarge));
}

TEST_F(NetworkCourtPDFFetcherTest, StopsReadingAnEndlessBodyOnceOverTheCap)
{
    // 256 MiB are offered against a cap of 64 KiB. The check at the end allows an eighth, 32 MiB,
    // which leaves ample room for buffering but not for the whole body.
    constexpr qint64 offered = qint64(256) << 20;
    NetworkCourtPDFFetcherConfiguration limited = configuration();
    limited.maximumBytes = 64 * 1024;
    NetworkCourtPDFFetcher fetcher(limited);
    server->setHandler([](const TestHttpsServer::Request &) {
        return TestHttpsServer::Response{.body = pdfBody, .fillerBytes = offered};
    });

    EXPECT_EQ(failureOf(fetcher, storageURL("/endless.pdf")),
              CourtDownloadError(CourtDownloadError::Case::responseTooLarge));
    // Socket buffers hold a few megabytes at most; the rest is never sent.
    EXPECT_LT(server->bodyBytesSent(), offered / 8);
}

TEST_F(NetworkCourtPDFFetcherTest, RefusesADeclaredLengthOverTheCapBeforeTheBody)
{
    NetworkCourtPDFFetcherConfiguration limited = configuration();
    limited.maximumBytes = 1000;
    NetworkCourtPDFFetcher fetcher(limited);
    // The server declares too much and then sends nothing: only the head can have decided.
    server->setHandler([](const TestHttpsServer::Request &) {
        return TestHttpsServer::Response{.declaredLength = 1001, .stallAfterHead = true};
    });

    // A fetcher that waited for the body would run into the 20 s idle timeout and end with a
    // network error, so the error case tells the two apart.
    EXPECT_EQ(failureOf(fetcher, storageURL("/large.pdf")),
              CourtDownloadError(CourtDownloadError::Case::responseTooLarge));
}

struct TimeoutRow {
    const char *name;
    std::chrono::milliseconds idleTimeout;
    std::chrono::milliseconds transferTimeout;
    TestHttpsServer::Response response;
};

void PrintTo(const TimeoutRow &row, std::ostream *stream)
{
    *stream << row.name;
}

// Each row shortens one limit to 300 ms and leaves the other at 30 s, so it is clear which one
// ends the fetch. The 100 bytes declared are more than the five in the body, so the response
// cannot count as complete.
const TimeoutRow timeoutRows[] = {
    {"silentAfterHead", 300ms, 30s, {.body = "%PDF-", .declaredLength = 100, .stallAfterHead = true}},
    {"wholeTransferTooLong", 30s, 300ms, {.body = "%PDF-", .declaredLength = 100, .stallAfterHead = true}},
};

class FetchTimeoutTest : public NetworkCourtPDFFetcherTest, public testing::WithParamInterface<TimeoutRow> {};

TEST_P(FetchTimeoutTest, EndsAsANetworkFailure)
{
    const TimeoutRow &row = GetParam();
    NetworkCourtPDFFetcherConfiguration timed = configuration();
    timed.idleTimeout = row.idleTimeout;
    timed.transferTimeout = row.transferTimeout;
    NetworkCourtPDFFetcher fetcher(timed);
    // A copy of its own for the handler, which captures it by value and hands it out for each
    // request.
    const TestHttpsServer::Response response = row.response;
    server->setHandler([response](const TestHttpsServer::Request &) { return response; });

    EXPECT_EQ(failureOf(fetcher, storageURL("/slow.pdf")), CourtDownloadError::network(QStringLiteral("请求超时。")));
}

INSTANTIATE_TEST_SUITE_P(Rows, FetchTimeoutTest, testing::ValuesIn(timeoutRows),
                         [](const testing::TestParamInfo<TimeoutRow> &info) { return info.param.name; });

// The fetcher goes while the server holds the body back: the fetch is stopped and ends without coming
// back into the fetcher.
TEST_F(NetworkCourtPDFFetcherTest, GoneWhileTheBodyIsAwaitedTheFetchEndsWithoutComingBack)
{
    // Held by pointer so that the handler can destroy the fetcher while its fetch is still
    // running.
    auto fetcher = std::make_unique<NetworkCourtPDFFetcher>(configuration());
    server->setHandler([&fetcher](const TestHttpsServer::Request &) {
        // Runs once the request has arrived and before any answer is given, so the fetch is
        // suspended at this moment.
        fetcher.reset();
        return TestHttpsServer::Response{.body = "%PDF-", .declaredLength = 100, .stallAfterHead = true};
    });
    EXPECT_TRUE(QCoro::waitFor(endsWithOwnerGone(fetcher->fetch(storageURL("/held.pdf")))));
    // Null proves that the handler ran; otherwise the fetch could have ended before the fetcher
    // was gone.
    EXPECT_EQ(fetcher, nullptr);
}

TEST_F(NetworkCourtPDFFetcherTest, TrustsOnlyTheConfiguredAuthorities)
{
    server->setHandler([](const TestHttpsServer::Request &) { return pdfResponse(); });
    NetworkCourtPDFFetcherConfiguration systemTrust = configuration();
    // The default configuration trusts the system's authorities, and the one made for these tests
    // is not among them.
    systemTrust.tlsConfiguration = QSslConfiguration::defaultConfiguration();
    NetworkCourtPDFFetcher fetcher(systemTrust);

    const std::optional<CourtDownloadError> failure = failureOf(fetcher, storageURL("/a.pdf"));
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->errorCase(), CourtDownloadError::Case::network);
    // The TLS handshake fails before any HTTP is sent, so the handler, which would answer with a
    // valid PDF, is not asked.
    EXPECT_TRUE(server->requests().isEmpty());
}

TEST_F(NetworkCourtPDFFetcherTest, ANonPdfBodyIsFetchedButNeverStaged)
{
    server->setHandler([](const TestHttpsServer::Request &) {
        // pdfResponse still labels this page application/pdf, so the header gives no hint; the
        // content has to be judged, and the stager does that, not the fetcher.
        return pdfResponse("<html><body>请先登录</body></html>");
    });
    NetworkCourtPDFFetcher fetcher(configuration());
    QTemporaryDir root;
    const SecurePDFStager stager(root.path() + QStringLiteral("/DownloadStaging"));

    const QByteArray body = fetch(fetcher, storageURL("/a.pdf"));
    try {
        stager.stage(body, QStringLiteral("a.pdf"), QUuid::createUuid(), QDateTime::currentDateTimeUtc(), QTimeZone::utc());
        FAIL() << "a page was staged as a PDF";
    } catch (const CourtDownloadError &error) {
        EXPECT_EQ(error.errorCase(), CourtDownloadError::Case::invalidPDF);
    }
    // The stager checks the data before it creates its folder, so a refused body leaves nothing on
    // disk.
    EXPECT_FALSE(QFileInfo::exists(root.path() + QStringLiteral("/DownloadStaging")));
}
}
