#pragma once

#include "ui/services/DataConnectionGuidance.h"
#include "ui/services/SystemSettingsNavigator.h"

#include <QDialog>
#include <QPointer>

class AppLabel;
class DeliveryStore;
class LayoutMetricsSource;
class QWidget;

// The steps for one permission and the button that opens where it is granted: on this desktop the
// choice of the Messages database file, or the calendar account dialog. Window-modal over the
// presenting screen; open it with open(). After an attempt that opened nothing it shows the manual path;
// a cancelled choice changes nothing. Given the store, it names the database file in use and closes once
// its connection turns available. Its sizes are fixed: it takes no layout metrics.
class PermissionGuidanceSheet final : public QDialog
{
    Q_OBJECT

public:
    PermissionGuidanceSheet(DataConnectionGuidance guidance, SystemSettingsNavigator navigator,
                            const DeliveryStore *store = nullptr, QWidget *parent = nullptr);
    ~PermissionGuidanceSheet() override;

    DataConnectionGuidance guidance() const { return m_guidance; }
    bool navigationFailed() const { return m_navigationFailed; }
    // The action of the open button ("openSystemSettingsButton").
    void openSystemSettings();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void followConnection();

    DataConnectionGuidance m_guidance;
    QPointer<const DeliveryStore> m_store;
    bool m_sawUnavailable = false;
    SystemSettingsNavigator m_navigator;
    bool m_navigationFailed = false;
    // Fixed sizes: the default metrics, never a window's.
    LayoutMetricsSource *m_metrics;
    QWidget *m_failureNote = nullptr;
};
