#include "app/SettingsWindow.h"

#include "app/TessaruneApp.h"
#include "ui/settings/SettingsView.h"

#include <QVBoxLayout>

SettingsWindow::SettingsWindow(TessaruneApp &app, QWidget *parent)
    : SettingsWindow(app.store(), app.softwareUpdater(), parent)
{
}

SettingsWindow::SettingsWindow(DeliveryStore &store, SoftwareUpdateController &updater, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(QStringLiteral("设置"));
    setAutoFillBackground(true);
    setFixedSize(620, 520);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new SettingsView(store, updater, m_metrics));
}
