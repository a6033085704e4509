#include "app/SettingsWindow.h"

#include "app/TessaruneApp.h"
#include "ui/settings/SettingsView.h"

#include <QVBoxLayout>

SettingsWindow::SettingsWindow(TessaruneApp &app, QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(QStringLiteral("设置"));
    setAutoFillBackground(true);
    setFixedSize(620, 520);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new SettingsView(app.store(), app.softwareUpdater(), m_metrics));
}

SettingsWindow::~SettingsWindow()
{
    // The settings screen holds the metrics, a member: it goes before it does.
    delete findChild<SettingsView *>(QString(), Qt::FindDirectChildrenOnly);
}
