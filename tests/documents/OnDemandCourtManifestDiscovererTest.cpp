/*
 * Loads the court page module through OnDemandCourtManifestDiscoverer and runs discoveries against
 * the fake court site, checking both the documents found and the errors passed back. The
 * application's route to the fake site is set once for the suite and restored afterwards, and the
 * site itself is one shared instance. A test chooses the module paths with discoverer(), then
 * calls discover(), which blocks until the coroutine has settled into documents or a
 * CourtDownloadError.
 */
#include "documents/OnDemandCourtManifestDiscoverer.h"
#include "model/CourtDownloadError.h"

#include "common/TestSupport.h"
#include "documents/FakeCourtSite.h"
#include "documents/SettledDiscovery.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <variant>

using namespace std::chrono_literals;

namespace {
// The path of the built module comes in as a macro at compile time.
const QString builtModule = QStringLiteral(TESSARUNE_TEST_COURT_PAGE_MODULE);

// The court page module as the program loads it, against the fake court site.
class OnDemandCourtManifestDiscovererTest : public testing::Test
{
protected:
    // The route applies to the whole application, so it has to be undone when the suite ends or
    // later suites would keep it.
    static void SetUpTestSuite() { FakeCourtSite::routeApplication(); }
    static void TearDownTestSuite() { FakeCourtSite::restoreApplicationRoute(); }

    void SetUp() override { ASSERT_TRUE(FakeCourtSite::shared().isValid()) << "the fake court site could not start"; }

    // Paths are given in the order of preference. The hosts and the pinned certificate come from
    // the running fake site, so SetUp must have found it valid.
    static OnDemandCourtManifestDiscoverer discoverer(QStringList modulePaths)
    {
        const FakeCourtSite &site = FakeCourtSite::shared();
        return OnDemandCourtManifestDiscoverer({.hosts = site.hosts(),
                                                .clickInterval = 300ms,
                                                .quietPeriod = 1500ms,
                                                .hardLimit = 30s,
                                                .pinnedTestCertificateSha256 = site.certificateSha256()},
                                               std::move(modulePaths));
    }

    // The default token belongs to no stop source, so such a call cannot be cancelled.
    static DiscoveryResult discover(OnDemandCourtManifestDiscoverer &discoverer, const QUrl &url,
                                    std::stop_token stopToken = {})
    {
        return QCoro::waitFor(settled(discoverer.discoverDocuments(url, std::move(stopToken))));
    }

};

TEST_F(OnDemandCourtManifestDiscovererTest, LoadedModuleFindsThePagesDocumentsAndReportsItsErrors)
{
    // A path that is missing and a file that is no module are passed over.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString notAModule = folder.filePath(QStringLiteral("not-a-module.so"));
    QFile file(notAModule);
    // Closed before the discovery starts, so the four bytes are on disk when the loader opens the
    // file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("text") == 4);
    file.close();
    OnDemandCourtManifestDiscoverer pageDiscoverer =
        discoverer({folder.filePath(QStringLiteral("missing.so")), notAModule, builtModule});

    const DiscoveryResult found = discover(pageDiscoverer, FakeCourtSite::pageURL(QStringLiteral("xhr")));
    // The streamed message is evaluated only when the assertion fails, and then the variant does
    // hold the error that std::get asks for.
    ASSERT_TRUE(std::holds_alternative<DiscoveredDocuments>(found)) << std::get<CourtDownloadError>(found).message().toStdString();
    // The documents come in numeric order: as plain text, "10.pdf" would sort before "2.pdf".
    const DiscoveredDocuments expected = {
        {.filename = QStringLiteral("2.pdf"), .remoteURL = QUrl(QStringLiteral("https://oss.court.test/files/2.pdf"))},
        {.filename = QStringLiteral("10.pdf"), .remoteURL = QUrl(QStringLiteral("https://oss.court.test/files/10.pdf"))},
    };
    EXPECT_EQ(std::get<DiscoveredDocuments>(found), expected);

    // The module's own refusals and a stop requested here reach the caller as they are.
    const DiscoveryResult untrusted = discover(pageDiscoverer, QUrl(QStringLiteral("https://evil.test/zxfw/xhr")));
    ASSERT_TRUE(std::holds_alternative<CourtDownloadError>(untrusted));
    EXPECT_EQ(std::get<CourtDownloadError>(untrusted),
              CourtDownloadError(CourtDownloadError::Case::untrustedSourceURL));
    std::stop_source stop;
    // Requested before the call, so the discovery has to notice a token that is already stopped
    // instead of waiting on the stalling page.
    stop.request_stop();
    const DiscoveryResult stopped =
        discover(pageDiscoverer, FakeCourtSite::pageURL(QStringLiteral("stall")), stop.get_token());
    ASSERT_TRUE(std::holds_alternative<CourtDownloadError>(stopped));
    EXPECT_EQ(std::get<CourtDownloadError>(stopped), CourtDownloadError(CourtDownloadError::Case::cancelled));
}

TEST_F(OnDemandCourtManifestDiscovererTest, WithoutTheModuleEveryCallFailsAsANetworkError)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    OnDemandCourtManifestDiscoverer pageDiscoverer = discoverer({folder.filePath(QStringLiteral("missing.so"))});
    // The message names the module's regular file name, not the path that was tried, which here
    // ends in missing.so.
    const CourtDownloadError expected =
        CourtDownloadError::network(QStringLiteral("未能载入法院页面组件 tessarune-court-page.so"));
    // The second call must fail just like the first: a failed load may not leave a state that
    // makes the next call crash or report something else.
    for (int call = 0; call < 2; ++call) {
        const DiscoveryResult result = discover(pageDiscoverer, FakeCourtSite::pageURL(QStringLiteral("xhr")));
        ASSERT_TRUE(std::holds_alternative<CourtDownloadError>(result)) << "call " << call;
        EXPECT_EQ(std::get<CourtDownloadError>(result), expected) << "call " << call;
    }
}
} // namespace
