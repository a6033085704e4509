#include "app/MainWindow.h"

#include "app/RootView.h"
#include "app/TessaruneApp.h"

#include <QAction>
#include <QKeySequence>
#include <QMenuBar>

MainWindow::MainWindow(TessaruneApp &app, QWidget *parent)
    : QMainWindow(parent),
      m_root(new RootView(app.store(), app.softwareUpdater(),
                          app.isRunningTests() ? RootView::LocalServicesPreparation::skipped
                                               : RootView::LocalServicesPreparation::automatic))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("泰萨伦"));
    setCentralWidget(m_root);
    buildMenus(app);
    resize(1400, 900);
}

void MainWindow::buildMenus(TessaruneApp &app)
{
    QMenu *fileMenu = menuBar()->addMenu(QStringLiteral("文件"));
    QAction *newWindow = fileMenu->addAction(QStringLiteral("新建窗口"), &app, &TessaruneApp::openMainWindow);
    newWindow->setObjectName(QStringLiteral("newWindowAction"));
    newWindow->setShortcut(QKeySequence::New);
    QAction *settings = fileMenu->addAction(QStringLiteral("设置…"), &app, &TessaruneApp::showSettings);
    settings->setObjectName(QStringLiteral("settingsAction"));
    settings->setShortcut(QKeySequence::Preferences);
    fileMenu->addSeparator();
    QAction *close = fileMenu->addAction(QStringLiteral("关闭窗口"), this, &QWidget::close);
    close->setShortcut(QKeySequence::Close);
    QAction *quit = fileMenu->addAction(QStringLiteral("退出泰萨伦"), &app, &TessaruneApp::quit);
    quit->setShortcut(QKeySequence::Quit);

    QMenu *helpMenu = menuBar()->addMenu(QStringLiteral("帮助"));
    helpMenu->addAction(QStringLiteral("关于泰萨伦"), &app, &TessaruneApp::showAbout);
    QAction *checkForUpdates = helpMenu->addAction(QStringLiteral("检查更新…"), &app, &TessaruneApp::checkForUpdates);
    checkForUpdates->setObjectName(QStringLiteral("checkForUpdatesAction"));
}
