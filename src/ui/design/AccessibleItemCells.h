#pragma once

#include <QObject>

// The item views' cells as an assistive-technology client leaves them. Qt 6.4's tree views make a new
// interface for a cell at each request of a client and keep none of them, so Qt's accessibility cache
// holds them, each with a persistent index into the view's model, until the application object goes;
// by then the model is long gone, and reading that index read freed memory and crashed the end of the
// program. The cells that no view keeps are released while their models still stand: before any widget
// holding an item view (a page, a window, Qt's file chooser) is deleted later, and when asked. A view
// that keeps its cells, as later Qt's do, keeps them.
class AccessibleItemCells final : public QObject
{
public:
    // Watches the application's deferred deletions; call once after the QApplication exists.
    static void install();
    // Releases now the cells that no view keeps; before widgets holding item views are deleted directly.
    static void release();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
