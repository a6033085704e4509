/*
 * Builds a main window around one root view, wires its menus and guards its closing. Menu entries
 * either call the shared application object or act on this window alone. A close goes straight
 * through unless it would end the launch while store work runs; then it is refused, a question is
 * opened, and a confirmed answer closes the window a second time. The application object is held
 * by reference, so it must outlive the window.
 */
#include "app/MainWindow.h"

#include "app/QuitWarning.h"
#include "app/RootView.h"
#include "app/TessaruneApp.h"
#include "ui/design/AppSearchField.h"
#include "ui/design/DestructiveAlert.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenuBar>

MainWindow::MainWindow(TessaruneApp &app, QWidget *parent)
    : QMainWindow(parent), m_app(app),
      m_root(new RootView(app.store(), app.softwareUpdater(),
                          app.isRunningTests() ? RootView::LocalServicesPreparation::skipped
                                               : RootView::LocalServicesPreparation::automatic,
                          openingSize.width()))
{
    // An accepted close destroys the window, and the root view with it as its child.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("泰萨伦"));
    setCentralWidget(m_root);
    buildMenus(app);
    resize(openingSize);
}

void MainWindow::buildMenus(TessaruneApp &app)
{
    QMenu *fileMenu = menuBar()->addMenu(QStringLiteral("文件"));
    QAction *newWindow = fileMenu->addAction(QStringLiteral("新建窗口"), &app, &TessaruneApp::openMainWindow);
    newWindow->setObjectName(QStringLiteral("newWindowAction"));
    newWindow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    QAction *settings = fileMenu->addAction(QStringLiteral("设置…"), &app, &TessaruneApp::showSettings);
    settings->setObjectName(QStringLiteral("settingsAction"));
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    fileMenu->addSeparator();
    QAction *close = fileMenu->addAction(QStringLiteral("关闭窗口"), this, &QWidget::close);
    close->setObjectName(QStringLiteral("closeWindowAction"));
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    QAction *quit = fileMenu->addAction(QStringLiteral("退出泰萨伦"), &app, &TessaruneApp::quit);
    quit->setObjectName(QStringLiteral("quitAction"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu *editMenu = menuBar()->addMenu(QStringLiteral("编辑"));
    QAction *find = editMenu->addAction(QStringLiteral("查找"), this, &MainWindow::focusSearch);
    find->setObjectName(QStringLiteral("findAction"));
    find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));

    QMenu *helpMenu = menuBar()->addMenu(QStringLiteral("帮助"));
    helpMenu->addAction(QStringLiteral("关于泰萨伦"), &app, &TessaruneApp::showAbout);
    QAction *checkForUpdates = helpMenu->addAction(QStringLiteral("检查更新…"), &app, &TessaruneApp::checkForUpdates);
    checkForUpdates->setObjectName(QStringLiteral("checkForUpdatesAction"));
}

// Searches the current screen at any depth and takes the first field that is visible. Fields
// inside a hidden part of the screen are passed over, since isVisible is false when an ancestor is
// hidden. Selecting the text lets the next keystroke replace an earlier search.
void MainWindow::focusSearch()
{
    QWidget *screen = m_root->screen();
    if (!screen)
        return;
    for (AppSearchField *field : screen->findChildren<AppSearchField *>()) {
        if (!field->isVisible())
            continue;
        field->lineEdit()->setFocus(Qt::ShortcutFocusReason);
        field->lineEdit()->selectAll();
        return;
    }
}

// Runs twice for a confirmed close. The first pass finds a warning, ignores the event and opens
// the question; the second finds m_closeConfirmed set and lets the base class accept. If the work
// has finished by the time of a close, there is no warning and the window closes unasked.
void MainWindow::closeEvent(QCloseEvent *event)
{
    const std::optional<QuitWarning> warning = quitWarning(quitWarningInput(m_app.store()));
    if (m_closeConfirmed || m_app.quitsWithoutQuestion() || !warning || !m_app.closingEndsLaunch(this)) {
        QMainWindow::closeEvent(event);
        return;
    }
    // Refusing the event comes before the check for an open question, so a repeated close neither
    // closes the window nor stacks a second alert. The alert deletes itself on close, which clears
    // the QPointer, so a later attempt after a dismissal asks again.
    event->ignore();
    if (m_closeQuestion)
        return;
    m_closeQuestion = new DestructiveAlert(warning->question, warning->message, warning->actionTitle, this);
    m_closeQuestion->setObjectName(QStringLiteral("closeQuestion"));
    m_closeQuestion->setAttribute(Qt::WA_DeleteOnClose);
    // Closing the last window ends the launch: that is decided at the press.
    connect(m_closeQuestion, &DestructiveAlert::confirmed, this, [this] {
        // Asked again because another main window may have been opened or closed while the
        // question was showing; the answer from the first pass may no longer hold.
        if (m_app.closingEndsLaunch(this))
            m_app.decideQuit();
    });
    // Closed from the event loop, after the alert has finished with its own close.
    connect(m_closeQuestion, &DestructiveAlert::confirmed, this, [this] {
        // The flag must be set before close(), which re-enters closeEvent; otherwise work still
        // running would raise the question again.
        m_closeConfirmed = true;
        close();
    }, Qt::QueuedConnection);
    m_closeQuestion->open();
}
