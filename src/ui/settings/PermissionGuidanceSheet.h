#pragma once

#include "app/services/DataConnectionGuidance.h"
#include "app/services/SystemSettingsNavigator.h"

#include <QDialog>

class QLabel;

// The steps for one permission and the button that opens where it is granted. Window-modal over the
// presenting screen; open it with open(). Its navigation-failed note shows the manual path.
class PermissionGuidanceSheet final : public QDialog
{
    Q_OBJECT

public:
    PermissionGuidanceSheet(DataConnectionGuidance guidance, SystemSettingsNavigator navigator,
                            QWidget *parent = nullptr);

    DataConnectionGuidance guidance() const { return m_guidance; }
    bool navigationFailed() const { return m_navigationFailed; }
    // The action of "打开系统设置".
    void openSystemSettings();

private:
    DataConnectionGuidance m_guidance;
    SystemSettingsNavigator m_navigator;
    bool m_navigationFailed = false;
    QLabel *m_failureNote = nullptr;
};
