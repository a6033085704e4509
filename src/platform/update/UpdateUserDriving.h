#pragma once

#include "platform/update/UpdateRelease.h"

#include <QCoroTask>
#include <QString>

// What the updater shows the user during a check the user asked for, and the consent it asks before
// anything is installed. An automatic check only ever reaches askToInstall.
class UpdateUserDriving
{
public:
    virtual ~UpdateUserDriving() = default;
    virtual void showNotConfigured() = 0;
    virtual void showUpToDate(QString currentVersion) = 0;
    virtual void showFailure(QString message) = 0;
    // Shows the release notes; true when the user wants it downloaded and installed.
    virtual QCoro::Task<bool> askToInstall(UpdateRelease release) = 0;
    virtual void showInstallerOpened(QString packagePath) = 0;
};
