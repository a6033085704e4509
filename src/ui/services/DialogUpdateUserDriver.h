#pragma once

#include "platform/update/UpdateUserDriving.h"

// The updater's windows: message boxes over the active window, never blocking the event loop.
class DialogUpdateUserDriver final : public UpdateUserDriving
{
public:
    void showNotConfigured() override;
    void showUpToDate(QString currentVersion) override;
    void showFailure(QString message) override;
    QCoro::Task<bool> askToInstall(UpdateRelease release) override;
    void showInstallerOpened(QString packagePath) override;
};
