#pragma once

#include <QMainWindow>

class RootView;
class TessaruneApp;

// A main window "泰萨伦": the root view of its own section over the launch's one store, with the
// application's menus. Opens at 1400 × 900 and never gets smaller than 1080 × 720.
class MainWindow final : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(TessaruneApp &app, QWidget *parent = nullptr);

    RootView *rootView() const { return m_root; }

private:
    void buildMenus(TessaruneApp &app);

    RootView *m_root;
};
