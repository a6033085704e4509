#include "app/SettingsWindow.h"

#include "app/TessaruneApp.h"
#include "ui/settings/SettingsView.h"

#include <QAction>
#include <QKeySequence>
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
    // The main windows' Ctrl+W and Ctrl+Q hold here too.
    auto *close = new QAction(QStringLiteral("关闭窗口"), this);
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(close, &QAction::triggered, this, &QWidget::close);
    auto *quit = new QAction(QStringLiteral("退出泰萨伦"), this);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, &app, &TessaruneApp::quit);
    addActions({close, quit});
}
