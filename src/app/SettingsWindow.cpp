#include "app/SettingsWindow.h"

#include "app/TessaruneApp.h"
#include "ui/settings/SettingsView.h"

#include <QAction>
#include <QKeySequence>
#include <QVBoxLayout>

SettingsWindow::SettingsWindow(TessaruneApp &app, QWidget *parent)
    : SettingsWindow(app.store(), app.softwareUpdater(), parent)
{
    // The main windows' Ctrl+Q holds here too.
    auto *quit = new QAction(QStringLiteral("退出泰萨伦"), this);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, &app, &TessaruneApp::quit);
    addAction(quit);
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
    // The main windows' Ctrl+W holds here too.
    auto *close = new QAction(QStringLiteral("关闭窗口"), this);
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(close, &QAction::triggered, this, &QWidget::close);
    addAction(close);
}

SettingsWindow::~SettingsWindow()
{
    // The settings screen holds the metrics, a member: it goes before it does.
    delete findChild<SettingsView *>(QString(), Qt::FindDirectChildrenOnly);
}
