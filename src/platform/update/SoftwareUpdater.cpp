/*
 * Looks for a newer release in a feed, asks the user, downloads and verifies the package, and
 * hands its path to the installer. The timer and the user's own request both lead to runCheck,
 * which lets one check run at a time. Its two network steps share fetch, which keeps to HTTPS, one
 * host and a size limit. Failures travel as UpdateError and become messages in runCheck. The
 * updater may be destroyed while a check is suspended, so runCheck tests a QPointer before
 * touching members again.
 */
#include "SoftwareUpdater.h"

#include "platform/core/LaterReplyDeleter.h"
#include "platform/update/Ed25519Signature.h"
#include "platform/update/UpdateError.h"
#include "platform/update/UpdateFeed.h"
#include "platform/update/UpdateUserDriving.h"

#include <QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>
#include <QVersionNumber>

#include <memory>

namespace {

using Case = UpdateError::Case;

// One day between automatic checks.
constexpr int automaticCheckIntervalSeconds = 86400;
// One hour: while the timer runs, a check that falls due waits about that long at most.
constexpr int dueCheckIntervalMilliseconds = 3600000;

// Ends when the reply finishes, resumed by the signal itself: a reply aborted while its manager goes is
// deleted right after, and a resumption queued behind the signal would never come.
QCoro::Task<> finishing(QNetworkReply *reply)
{
    co_await reply;
}

} // namespace

SoftwareUpdater::SoftwareUpdater(UpdateFeedConfiguration configuration, QString currentVersion,
                                 std::shared_ptr<QSettings> settings, std::shared_ptr<UpdateUserDriving> user,
                                 Installer installer, QString downloadFolder, QObject *parent)
    : QObject(parent), m_configuration(std::move(configuration)), m_currentVersion(std::move(currentVersion)),
      m_settings(std::move(settings)), m_user(std::move(user)), m_installer(std::move(installer)),
      m_downloadFolder(std::move(downloadFolder)), m_network(new QNetworkAccessManager)
{
    // Nothing about updates is kept on disk beyond the package; no cookies, no cache.
    m_network->setCookieJar(nullptr);
    m_network->setCache(nullptr);
    if (m_configuration.proxy)
        m_network->setProxy(*m_configuration.proxy);
    m_timer.setInterval(dueCheckIntervalMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, [this] { m_tasks.start(checkInBackgroundIfDue()); });
}

SoftwareUpdater::~SoftwareUpdater() = default;

void SoftwareUpdater::start()
{
    // A repeated call must not queue another immediate check.
    if (m_started)
        return;
    m_started = true;
    m_timer.start();
    // Runs from the event loop after start() has returned, and is dropped if the updater goes
    // first.
    QTimer::singleShot(0, this, [this] { m_tasks.start(checkInBackgroundIfDue()); });
}

bool SoftwareUpdater::automaticallyChecksForUpdates() const
{
    // Automatic checks stay off until someone turns them on: a missing key reads as false.
    return m_settings->value(automaticCheckKey(), false).toBool();
}

void SoftwareUpdater::setAutomaticallyChecksForUpdates(bool enabled)
{
    m_settings->setValue(automaticCheckKey(), enabled);
    m_settings->sync();
}

std::optional<QDateTime> SoftwareUpdater::lastCheckTime() const
{
    // A missing or unreadable value gives an invalid date, returned as nothing, which the
    // background check takes as due.
    const QDateTime last = m_settings->value(lastCheckKey()).toDateTime();
    if (!last.isValid())
        return std::nullopt;
    return last;
}

QCoro::Task<> SoftwareUpdater::checkForUpdates()
{
    co_await m_tasks.bound(runCheck(true));
}

QCoro::Task<> SoftwareUpdater::checkInBackgroundIfDue()
{
    if (!automaticallyChecksForUpdates() || !m_configuration.isConfigured())
        co_return;
    const std::optional<QDateTime> last = lastCheckTime();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A clock set back leaves the last check in the future; that counts as due.
    if (last && *last <= now && last->secsTo(now) < automaticCheckIntervalSeconds)
        co_return;
    // False keeps "up to date" and a failed feed check silent; a found update still leads to the
    // question.
    co_await m_tasks.bound(runCheck(false));
}

QCoro::Task<UpdateCheckResult> SoftwareUpdater::fetchLatestRelease()
{
    if (!m_configuration.isConfigured())
        co_return UpdateCheckResult{};
    const QByteArray envelope = co_await m_tasks.bound(fetch(m_configuration.feedURL, m_configuration.maximumFeedBytes));
    const UpdateRelease release = UpdateFeed::verifiedRelease(envelope, m_configuration.publicKey);
    // An older release counts as up to date too, so the feed cannot offer a downgrade.
    if (compareVersions(release.version, m_currentVersion) <= 0)
        co_return UpdateCheckResult{.kind = UpdateCheckResult::Kind::upToDate, .release = release};
    co_return UpdateCheckResult{.kind = UpdateCheckResult::Kind::updateAvailable, .release = release};
}

QCoro::Task<QString> SoftwareUpdater::downloadPackage(UpdateRelease release)
{
    // The declared size is tested before anything is requested, then serves as the limit of the
    // download.
    if (release.packageSize > m_configuration.maximumPackageBytes)
        throw UpdateError(Case::packageTooLarge);
    const QByteArray package = co_await m_tasks.bound(fetch(release.packageURL, release.packageSize));
    // fetch stops a body that is too long; this catches one that is too short.
    if (package.size() != release.packageSize)
        throw UpdateError(Case::packageSizeMismatch);
    if (!Ed25519Signature::verify(m_configuration.publicKey, package, release.packageSignature))
        throw UpdateError(Case::packageSignatureInvalid);

    // Only a verified package reaches the disk, in a folder only this user can read.
    if (!QDir().mkpath(m_downloadFolder)
        || !QFile::setPermissions(m_downloadFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                        | QFileDevice::ExeOwner))
        throw UpdateError(Case::storage, m_downloadFolder);
    QString fileName = release.packageURL.fileName();
    // A URL ending in a slash has no file name, and a leading dot would give a hidden file or a
    // folder reference; both get a name made from the version.
    if (fileName.isEmpty() || fileName.startsWith(QLatin1Char('.')))
        fileName = QStringLiteral("tessarune-%1.package").arg(release.version);
    const QString path = QDir(m_downloadFolder).filePath(fileName);
    // QSaveFile writes to a temporary file and renames it on commit, so `path` never holds half a
    // package.
    QSaveFile file(path);
    // The order counts: permissions are narrowed before the content is written, and commit comes
    // only after a full write.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(package) != package.size() || !file.commit())
        throw UpdateError(Case::storage, file.errorString());
    co_return path;
}

int SoftwareUpdater::compareVersions(const QString &first, const QString &second)
{
    // Segments compare as numbers, so 1.10.0 is newer than 1.9.0. Parsing stops at a suffix:
    // 2.1.0-beta equals 2.1.0.
    return QVersionNumber::compare(QVersionNumber::fromString(first), QVersionNumber::fromString(second));
}

QString SoftwareUpdater::automaticCheckKey()
{
    return QStringLiteral("SoftwareUpdate/automaticallyChecksForUpdates");
}

QString SoftwareUpdater::lastCheckKey()
{
    return QStringLiteral("SoftwareUpdate/lastCheckTime");
}

QCoro::Task<> SoftwareUpdater::runCheck(bool userInitiated)
{
    // While a check runs, further calls end here without a message, the user's own included.
    if (m_isChecking)
        co_return;
    if (!m_configuration.isConfigured()) {
        if (userInitiated && m_user)
            m_user->showNotConfigured();
        co_return;
    }
    // No await lies between the test above and this line, so a second call on the same thread
    // cannot slip in.
    m_isChecking = true;
    // Becomes null when the updater is destroyed during one of the awaits below.
    const QPointer<SoftwareUpdater> self(this);
    // A share of its own, so the user interface object stays alive even if the updater does not.
    const std::shared_ptr<UpdateUserDriving> user = m_user;

    std::optional<UpdateCheckResult> result;
    std::optional<QString> failure;
    try {
        result = co_await m_tasks.bound(fetchLatestRelease());
    } catch (const UpdateError &error) {
        failure = error.message();
    }
    if (!self)
        co_return;
    // Saved after a failed check too, so a machine without a network tries again after a day, not
    // at every timer tick.
    m_settings->setValue(lastCheckKey(), QDateTime::currentDateTimeUtc());
    m_settings->sync();

    // `failure` is tested first because `result` is empty when it is set.
    if (failure || result->kind != UpdateCheckResult::Kind::updateAvailable) {
        m_isChecking = false;
        if (userInitiated && user) {
            if (failure)
                user->showFailure(*failure);
            else
                user->showUpToDate(m_currentVersion);
        }
        co_return;
    }

    // With no user object there is no consent, and nothing is downloaded.
    const bool consented = user && co_await m_tasks.bound(user->askToInstall(*result->release));
    if (!self)
        co_return;
    std::optional<QString> package;
    if (consented) {
        try {
            package = co_await m_tasks.bound(downloadPackage(*result->release));
        } catch (const UpdateError &error) {
            failure = error.message();
        }
        if (!self)
            co_return;
    }
    // Cleared before the messages, so a check started from one of them is not turned away.
    m_isChecking = false;
    if (failure) {
        // `user` cannot be null here: a failure at this point comes from the download, which
        // needed consent.
        user->showFailure(*failure);
    } else if (package) {
        // A missing installer and one that returns false end in the same message, which names the
        // downloaded package.
        if (m_installer && m_installer(*package))
            user->showInstallerOpened(*package);
        else
            user->showFailure(UpdateError(Case::installerUnavailable, *package).message());
    }
}

QCoro::Task<QByteArray> SoftwareUpdater::fetch(QUrl url, qint64 maximumBytes)
{
    if (url.scheme() != QLatin1String("https"))
        throw UpdateError(Case::network, url.toDisplayString());
    QNetworkRequest request(url);
    request.setSslConfiguration(m_configuration.tlsConfiguration.value_or(QSslConfiguration::defaultConfiguration()));
    request.setTransferTimeout(m_configuration.timeoutMilliseconds);
    // With this policy Qt holds each redirect until redirectAllowed is emitted, so the handler
    // below decides before the target is contacted.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    const std::unique_ptr<QNetworkReply, LaterReplyDeleter> reply(m_network->get(request));

    // Redirects stay on the host that was asked, over HTTPS; anything else ends the transfer.
    auto refusedRedirect = std::make_shared<std::optional<QUrl>>();
    // The handlers hold their own share of both results, so these stay valid even if this
    // coroutine's frame goes first.
    auto tooLarge = std::make_shared<bool>(false);
    QNetworkReply *replyObject = reply.get();
    const QString host = url.host();
    connect(replyObject, &QNetworkReply::redirected, replyObject, [replyObject, host, refusedRedirect](const QUrl &target) {
        if (target.scheme() == QLatin1String("https") && target.host() == host) {
            Q_EMIT replyObject->redirectAllowed();
            return;
        }
        *refusedRedirect = target;
        // Queued, so the abort happens after the signal's handlers have returned, not in the
        // middle of them.
        QMetaObject::invokeMethod(replyObject, &QNetworkReply::abort, Qt::QueuedConnection);
    });
    connect(replyObject, &QNetworkReply::downloadProgress, replyObject,
            [replyObject, maximumBytes, tooLarge](qint64 received, qint64 total) {
                // `total` is -1 when the server gives no length, and then only `received` can trip
                // the limit. With a limit of 1000, an announced 1500 ends the transfer at the
                // first report.
                if (received > maximumBytes || total > maximumBytes) {
                    *tooLarge = true;
                    QMetaObject::invokeMethod(replyObject, &QNetworkReply::abort, Qt::QueuedConnection);
                }
            });
    co_await m_tasks.bound(finishing(replyObject));

    // An abort also leaves an error on the reply, so the two causes noted by the handlers are
    // looked at before it; otherwise both would be reported as network failures.
    if (*refusedRedirect)
        throw UpdateError(Case::redirected, (*refusedRedirect)->toDisplayString());
    // Going over the limit means a feed that is too large, or a package that does not match its
    // declared size.
    const bool isFeed = url == m_configuration.feedURL;
    if (*tooLarge)
        throw UpdateError(isFeed ? Case::feedTooLarge : Case::packageSizeMismatch);
    if (reply->error() != QNetworkReply::NoError)
        throw UpdateError(Case::network, reply->errorString());
    const QByteArray body = reply->readAll();
    // The body itself is measured as well, so the limit does not rest on progress reports alone.
    if (body.size() > maximumBytes)
        throw UpdateError(isFeed ? Case::feedTooLarge : Case::packageSizeMismatch);
    co_return body;
}
