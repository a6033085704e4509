#pragma once

#include "platform/update/UpdateCheckResult.h"
#include "platform/update/UpdateFeedConfiguration.h"
#include "platform/core/AbortingNetworkDeleter.h"
#include "platform/core/TaskScope.h"

#include <QCoroTask>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class UpdateUserDriving;

// Checks the signed release feed, shows the notes and, only on consent, downloads the package into a
// private folder, verifies its signature and hands it to the system's installer. The automatic-check
// flag lives in the settings; while it is on, a check runs at most once a day.
class SoftwareUpdater final : public QObject
{
    Q_OBJECT

public:
    // Hands a verified package to the system's installer; whether it was accepted.
    using Installer = std::function<bool(const QString &packagePath)>;

    SoftwareUpdater(UpdateFeedConfiguration configuration, QString currentVersion,
                    std::shared_ptr<QSettings> settings, std::shared_ptr<UpdateUserDriving> user,
                    Installer installer, QString downloadFolder, QObject *parent = nullptr);
    ~SoftwareUpdater() override;

    // Starts the automatic checks; a second call does nothing.
    void start();
    bool isStarted() const { return m_started; }

    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool enabled);
    std::optional<QDateTime> lastCheckTime() const;

    // A check the user asked for: every outcome is shown.
    QCoro::Task<> checkForUpdates();
    // The automatic check: runs only when the flag is on and a day has passed; shows only a newer release.
    QCoro::Task<> checkInBackgroundIfDue();

    // The steps, each throwing UpdateError.
    QCoro::Task<UpdateCheckResult> fetchLatestRelease();
    // The verified package's path in the download folder.
    QCoro::Task<QString> downloadPackage(UpdateRelease release);

    // Negative, zero or positive as `first` is older, the same or newer; numeric dotted parts.
    static int compareVersions(const QString &first, const QString &second);

    static QString automaticCheckKey();
    static QString lastCheckKey();

private:
    QCoro::Task<> runCheck(bool userInitiated);
    QCoro::Task<QByteArray> fetch(QUrl url, qint64 maximumBytes);

    UpdateFeedConfiguration m_configuration;
    QString m_currentVersion;
    std::shared_ptr<QSettings> m_settings;
    std::shared_ptr<UpdateUserDriving> m_user;
    Installer m_installer;
    QString m_downloadFolder;
    std::unique_ptr<QNetworkAccessManager, AbortingNetworkDeleter> m_network;
    QTimer m_timer;
    bool m_started = false;
    bool m_isChecking = false;
    // Owns the checks the timer starts.
    TaskScope m_tasks;
};
