/*
 * Runs the updater against a local HTTPS server that offers a signed feed and a package, spoiled
 * in one way per table row. A check goes from the feed to its signature and version, then to the
 * user's consent, the package download and the installer callback. The fixture builds the feed,
 * serves it and makes an updater whose user and installer merely record what reaches them. Each
 * row must end in a single message, with the installer called only for the good release. The
 * remaining tests cover consent, an updater destroyed in mid-check, a missing configuration and
 * the daily background check.
 */
#include "platform/update/SoftwareUpdater.h"
#include "platform/update/UpdateError.h"
#include "platform/update/UpdateUserDriving.h"

#include "common/AwaitTask.h"
#include "common/TestSupport.h"
#include "documents/TestCertificates.h"
#include "documents/TestHttpsServer.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <openssl/evp.h>

#include <gtest/gtest.h>

namespace {

const QString feedHost = QStringLiteral("updates.tessarune.example");
// The text is 35 bytes long, so the package has 1400: more than the 100 allowed in the row about
// the cap, far less than the usual limit.
const QByteArray packageBytes = QByteArray("Debian package of the next release ").repeated(40);

// A throw-away Ed25519 key pair for one test run.
class SigningKey
{
public:
    SigningKey()
    {
        EVP_PKEY_CTX *context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(context);
        // Key generation stores a new key in the member, which this object owns and frees. Copying
        // is deleted because two owners would free it twice.
        EVP_PKEY_keygen(context, &m_key);
        EVP_PKEY_CTX_free(context);
    }
    ~SigningKey() { EVP_PKEY_free(m_key); }
    SigningKey(const SigningKey &) = delete;
    SigningKey &operator=(const SigningKey &) = delete;

    QByteArray publicKey() const
    {
        // A raw Ed25519 public key is 32 bytes long; the length passed in tells OpenSSL how much
        // room there is.
        QByteArray key(32, '\0');
        size_t length = 32;
        EVP_PKEY_get_raw_public_key(m_key, reinterpret_cast<unsigned char *>(key.data()), &length);
        return key;
    }
    QByteArray sign(const QByteArray &message) const
    {
        QByteArray signature(64, '\0');
        size_t length = 64;
        EVP_MD_CTX *context = EVP_MD_CTX_new();
        // No digest is named because Ed25519 does its own hashing; OpenSSL accepts it only this
        // way, with the whole message signed in one call.
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key);
        EVP_DigestSign(context, reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()));
        EVP_MD_CTX_free(context);
        return signature;
    }

private:
    EVP_PKEY *m_key = nullptr;
};

// Records what the updater shows and answers its consent question.
class RecordingUser final : public UpdateUserDriving
{
public:
    void showNotConfigured() override { shown.append(QStringLiteral("notConfigured")); }
    void showUpToDate(QString) override { shown.append(QStringLiteral("upToDate")); }
    // Failures are kept as their full text, the other outcomes as fixed words, so one list can be
    // compared with the table.
    void showFailure(QString message) override { shown.append(message); }
    QCoro::Task<bool> askToInstall(UpdateRelease release) override
    {
        // The release is noted before the answer is given, so a refused offer is counted as well.
        offered.append(release);
        co_return consents;
    }
    void showInstallerOpened(QString) override { shown.append(QStringLiteral("installerOpened")); }

    bool consents = true;
    QStringList shown;
    QList<UpdateRelease> offered;
};

// How the served feed and package differ from a good release.
enum class Fault {
    none,
    unsigned_,
    // The signature is well formed, but its key is not the one the updater is configured with.
    signedByAnotherKey,
    olderVersion,
    redirectedOffHost,
    oversizedFeed,
    notJSON,
    // The feed itself is signed correctly, so the fault can show only after the package has been
    // downloaded.
    packageSignatureWrong,
    packageShorterThanDeclared,
    packageOverTheCap,
};

struct FeedRow {
    const char *name;
    Fault fault;
    const char *shown; // the one thing the user sees
    bool installerCalled;
};

const FeedRow feedRows[] = {
    {"goodUpdate", Fault::none, "installerOpened", true},
    {"unsignedFeed", Fault::unsigned_, "版本信息没有签名，已拒绝。", false},
    {"badlySignedFeed", Fault::signedByAnotherKey, "版本信息签名校验失败，已拒绝。", false},
    {"olderFeed", Fault::olderVersion, "upToDate", false},
    {"redirectedOffHost", Fault::redirectedOffHost, "更新地址被重定向到其他主机，已拒绝：https://evil.example/feed.json", false},
    {"oversizedFeed", Fault::oversizedFeed, "版本信息超出大小限制，已拒绝。", false},
    {"malformedFeed", Fault::notJSON, "版本信息格式无效：不是 JSON 对象", false},
    {"packageSignatureMismatch", Fault::packageSignatureWrong, "安装包签名校验失败，已删除。", false},
    {"packageSizeMismatch", Fault::packageShorterThanDeclared, "安装包大小与版本信息不符，已删除。", false},
    {"packageOverTheCap", Fault::packageOverTheCap, "安装包超出大小限制，已停止下载。", false},
};

class SoftwareUpdaterTest : public testing::TestWithParam<FeedRow>
{
protected:
    static void SetUpTestSuite()
    {
        // One set serves the whole suite. It names the redirect's host too, so that row cannot be
        // refused merely because the certificate does not fit.
        certificates = new TestCertificates(TestCertificates::generate({feedHost, QStringLiteral("evil.example")}));
    }
    static void TearDownTestSuite()
    {
        delete certificates;
        // The derived suite below runs this pair again, so the pointer is cleared before a new set
        // is made.
        certificates = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(certificates->isValid());
        server = std::make_unique<TestHttpsServer>(certificates->serverConfiguration());
        ASSERT_TRUE(server->start());
        // The settings live in the test's temporary folder, apart from those of the person running
        // the tests.
        settings = std::make_shared<QSettings>(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    }

    // The feed has two layers: the release as JSON, and around it an object with that JSON in
    // base64 and its signature. The package has a signature of its own inside the release.
    QByteArray envelope(Fault fault) const
    {
        // For the wrong package signature one extra byte is signed, which gives a genuine
        // signature of bytes other than those served.
        QByteArray package = packageBytes;
        // The updater is told it runs 1.2.0, so 1.3.0 is an update and 1.1.9 is not.
        QJsonObject release{{QStringLiteral("version"), fault == Fault::olderVersion ? QStringLiteral("1.1.9")
                                                                                     : QStringLiteral("1.3.0")},
                            {QStringLiteral("notes"), QStringLiteral("修复若干问题。")},
                            {QStringLiteral("packageURL"), QStringLiteral("https://%1/tessarune_1.3.0_amd64.deb").arg(feedHost)},
                            {QStringLiteral("packageSize"), double(package.size())},
                            {QStringLiteral("packageSignature"),
                             QString::fromLatin1(key.sign(fault == Fault::packageSignatureWrong ? package + "x" : package)
                                                     .toBase64())}};
        // The signature covers exactly these bytes, not their base64 form. The same array is
        // signed and encoded, since writing the JSON out again could change it.
        const QByteArray feed = QJsonDocument(release).toJson(QJsonDocument::Compact);
        QJsonObject outer{{QStringLiteral("feed"), QString::fromLatin1(feed.toBase64())}};
        if (fault != Fault::unsigned_) {
            const QByteArray signature = fault == Fault::signedByAnotherKey ? otherKey.sign(feed) : key.sign(feed);
            outer.insert(QStringLiteral("signature"), QString::fromLatin1(signature.toBase64()));
        }
        return QJsonDocument(outer).toJson(QJsonDocument::Compact);
    }

    void serve(Fault fault)
    {
        const QByteArray feed = envelope(fault);
        // The handler keeps copies of the fault and the feed, because it is called after this
        // function has returned.
        server->setHandler([fault, feed](const TestHttpsServer::Request &request) -> TestHttpsServer::Response {
            if (request.path == "/feed.json") {
                if (fault == Fault::redirectedOffHost)
                    return {.status = 302, .headers = {{"Location", "https://evil.example/feed.json"}}, .declaredLength = 0};
                if (fault == Fault::notJSON)
                    return {.body = "<html>not a feed</html>", .declaredLength = 23};
                // The 4096 filler bytes alone exceed the updater's limit of 2048 for a feed.
                if (fault == Fault::oversizedFeed)
                    return {.body = feed, .fillerBytes = 4096};
                return {.body = feed, .declaredLength = feed.size()};
            }
            if (request.path == "/tessarune_1.3.0_amd64.deb") {
                // The short body declares its own true length of 100, so the transfer itself is
                // sound and only the 1400 bytes named in the feed give it away.
                const QByteArray body = fault == Fault::packageShorterThanDeclared ? packageBytes.left(100) : packageBytes;
                return {.body = body, .declaredLength = body.size()};
            }
            return {.status = 404, .declaredLength = 0};
        });
    }

    std::unique_ptr<SoftwareUpdater> makeUpdater(Fault fault, bool configured = true)
    {
        UpdateFeedConfiguration configuration;
        // An unconfigured updater gets neither address nor key; the limits and the connection
        // settings stay the same.
        if (configured) {
            configuration.feedURL = QUrl(QStringLiteral("https://%1/feed.json").arg(feedHost));
            configuration.publicKey = key.publicKey();
        }
        configuration.maximumFeedBytes = 2048;
        configuration.maximumPackageBytes = fault == Fault::packageOverTheCap ? 100 : 1048576;
        configuration.tlsConfiguration = certificates->clientConfiguration();
        // The feed's host name is invented, so requests go through the test server's proxy instead
        // of out to the network.
        configuration.proxy = server->proxy();
        // The installer callback only records the path and reports success. It refers to the
        // fixture, which therefore has to outlive the updater.
        return std::make_unique<SoftwareUpdater>(
            configuration, QStringLiteral("1.2.0"), settings, user,
            [this](const QString &path) {
                installed.append(path);
                return true;
            },
            folder.filePath(QStringLiteral("updates")));
    }

    static TestCertificates *certificates;
    // The updater is given the public half of this key; the other key exists only to sign a feed
    // that must be refused.
    SigningKey key;
    SigningKey otherKey;
    QTemporaryDir folder;
    std::unique_ptr<TestHttpsServer> server;
    std::shared_ptr<QSettings> settings;
    // Shared with the updater, so the recording can still be read after the updater has gone.
    std::shared_ptr<RecordingUser> user = std::make_shared<RecordingUser>();
    QStringList installed;
};

TestCertificates *SoftwareUpdaterTest::certificates = nullptr;

TEST_P(SoftwareUpdaterTest, ShowsOneOutcomeAndInstallsOnlyAVerifiedPackage)
{
    const FeedRow &row = GetParam();
    serve(row.fault);
    const auto updater = makeUpdater(row.fault);

    awaitTask(updater->checkForUpdates());

    // The whole list is compared, so a second message after the right one fails as well.
    EXPECT_EQ(user->shown, QStringList{QString::fromUtf8(row.shown)});
    // This has to stop the test, because the lines below take the first element of the list.
    ASSERT_EQ(installed.size(), row.installerCalled ? 1 : 0);
    if (row.installerCalled) {
        ASSERT_EQ(user->offered.size(), 1);
        EXPECT_EQ(user->offered.first().notes, QStringLiteral("修复若干问题。"));
        EXPECT_EQ(readTestFile(installed.first()), packageBytes);
        // The mask keeps only the read rights of group and others, and both must be missing.
        EXPECT_EQ(QFileInfo(installed.first()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                  QFileDevice::Permissions());
    } else {
        EXPECT_TRUE(QDir(folder.filePath(QStringLiteral("updates"))).isEmpty()) << "nothing unverified is kept";
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SoftwareUpdaterTest, testing::ValuesIn(feedRows),
                         [](const testing::TestParamInfo<FeedRow> &info) { return info.param.name; });

// A suite of its own for tests without a row; they must not call GetParam, which has no value
// outside TEST_P.
class SoftwareUpdaterSettingsTest : public SoftwareUpdaterTest {};

TEST_F(SoftwareUpdaterSettingsTest, WithoutConsentNothingIsDownloaded)
{
    serve(Fault::none);
    user->consents = false;
    awaitTask(makeUpdater(Fault::none)->checkForUpdates());
    EXPECT_EQ(user->offered.size(), 1);
    EXPECT_TRUE(installed.isEmpty());
    // The requests are checked one by one, so the feed may have been fetched but the package must
    // not.
    for (const TestHttpsServer::Request &request : server->requests())
        EXPECT_NE(request.path, QByteArray("/tessarune_1.3.0_amd64.deb"));
}

// The updater goes while the feed is on its way: the check ends without coming back into it and
// shows nothing.
TEST_F(SoftwareUpdaterSettingsTest, GoneWhileTheFeedIsAwaitedTheCheckEndsWithoutComingBack)
{
    std::unique_ptr<SoftwareUpdater> updater = makeUpdater(Fault::none);
    server->setHandler([&updater](const TestHttpsServer::Request &) {
        // The updater is destroyed inside the server's handler, while its own check is still
        // waiting for this answer.
        updater.reset();
        // The answer promises 100 bytes and then stalls, so the check cannot end simply because
        // the feed arrived.
        return TestHttpsServer::Response{.body = "{", .declaredLength = 100, .stallAfterHead = true};
    });
    EXPECT_TRUE(QCoro::waitFor(endsWithOwnerGone(updater->checkForUpdates())));
    EXPECT_EQ(updater, nullptr);
    EXPECT_TRUE(user->shown.isEmpty());
}

TEST_F(SoftwareUpdaterSettingsTest, WithNoFeedACheckSaysSoAndAsksNobody)
{
    serve(Fault::none);
    awaitTask(makeUpdater(Fault::none, false)->checkForUpdates());
    EXPECT_EQ(user->shown, QStringList{QStringLiteral("notConfigured")});
    // Without a configuration the check ends before anything is requested.
    EXPECT_TRUE(server->requests().isEmpty());
}

TEST_F(SoftwareUpdaterSettingsTest, TheAutomaticCheckRunsAtMostOnceADayWhileSwitchedOn)
{
    // An older version makes each check end with nothing to offer, which is the case that must
    // stay quiet.
    serve(Fault::olderVersion);
    const auto updater = makeUpdater(Fault::olderVersion);
    awaitTask(updater->checkInBackgroundIfDue());
    EXPECT_TRUE(server->requests().isEmpty()) << "the flag is off by default";

    updater->setAutomaticallyChecksForUpdates(true);
    awaitTask(updater->checkInBackgroundIfDue());
    // The second call comes right after the first and so falls within the same day; only one
    // request may reach the server.
    awaitTask(updater->checkInBackgroundIfDue());
    EXPECT_EQ(server->requests().size(), 1);
    EXPECT_TRUE(user->shown.isEmpty()) << "an automatic check that finds nothing stays quiet";

    // Moving the stored time back two days makes the next check due without waiting, and the count
    // goes from 1 to 2.
    settings->setValue(SoftwareUpdater::lastCheckKey(), QDateTime::currentDateTimeUtc().addDays(-2));
    awaitTask(updater->checkInBackgroundIfDue());
    EXPECT_EQ(server->requests().size(), 2);
    // A second updater on the same settings finds the flag switched on, though it was set through
    // the first.
    EXPECT_TRUE(makeUpdater(Fault::none)->automaticallyChecksForUpdates()) << "the flag is kept in the settings";
}

} // namespace
