#pragma once

#include "ui/design/LayoutMetricsSource.h"

#include <QWidget>

class DeliveryStore;
class SoftwareUpdateController;
class TessaruneApp;

// The settings window: the settings screen at a fixed 620 × 520, outside any main window's root, so it
// lays out with the default metrics.
class SettingsWindow final : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsWindow(TessaruneApp &app, QWidget *parent = nullptr);
    SettingsWindow(DeliveryStore &store, SoftwareUpdateController &updater, QWidget *parent = nullptr);
    ~SettingsWindow() override;

private:
    LayoutMetricsSource m_metrics;
};
