#pragma once

#include "ui/design/DestructiveAlert.h"

#include <QMainWindow>
#include <QPointer>
#include <QSize>

class RootView;
class TessaruneApp;

// A main window "泰萨伦": the root view of its own section over the launch's one store, with the
// application's menus. Opens at 1400 × 900 and never gets smaller than 1080 × 720. Closing the launch's
// last window while store work runs asks first.
class MainWindow final : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(TessaruneApp &app, QWidget *parent = nullptr);

    static constexpr QSize openingSize{1400, 900};

    RootView *rootView() const { return m_root; }
    // The question shown while the last window closes during store work; null otherwise.
    DestructiveAlert *closeQuestion() const { return m_closeQuestion; }
    // Ctrl+F: puts the cursor in the current screen's search field, when it has one.
    void focusSearch();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus(TessaruneApp &app);

    TessaruneApp &m_app;
    RootView *m_root;
    QPointer<DestructiveAlert> m_closeQuestion;
    bool m_closeConfirmed = false;
};
