/*
 * Builds a registered widget, brings it to its frame's size and hands it to a callback while it is
 * alive. Events are run after showing, after resizing and after deletion, so a QApplication must
 * exist.
 */
#include "ScreenshotRendering.h"

#include "ui/common/UiStoreFixture.h"
#include "ui/design/AppAppearance.h"
#include "ui/design/LayoutMetricsSource.h"

#include <QApplication>
#include <QWidget>

#include <memory>

namespace {

QSize frameSize(ScreenshotFrame frame, const ShotWindow &window, const ResponsiveLayoutMetrics &metrics, QWidget &widget)
{
    const QSize detail(window.size.width() - metrics.sidebarWidth - 1, window.size.height());
    switch (frame) {
    case ScreenshotFrame::window:
        return window.size;
    case ScreenshotFrame::detailArea:
        return detail;
    case ScreenshotFrame::natural: {
        // With a hint of 900x500 and a detail width of 839, the width becomes 839; a height for
        // width of 560 is used, while 480 would stay at 500.
        const QSize hint = widget.sizeHint().expandedTo(widget.minimumSizeHint());
        const int width = qMin(hint.width(), detail.width());
        const int height = widget.hasHeightForWidth() ? widget.heightForWidth(width) : hint.height();
        return {width, qMax(height, hint.height())};
    }
    case ScreenshotFrame::fixed:
        return widget.size();
    }
    Q_UNREACHABLE();
}

// Lets queued refreshes and layouts settle.
void settle()
{
    for (int round = 0; round < 20; ++round)
        QApplication::processEvents();
}

} // namespace

void renderShot(const ScreenshotEntry &entry, const ShotWindow &window, Appearance appearance,
                const std::function<void(QWidget &)> &use, UiStoreFixture::CaseNumbers caseNumbers)
{
    AppAppearance::shared().setAppearance(appearance);
    // A fresh store per shot: a screen may change it while it settles.
    UiStoreFixture fixture(caseNumbers);
    LayoutMetricsSource metrics;
    // Set before the factory runs, so the widget is built with this window's metrics.
    metrics.setWindowWidth(window.size.width());
    std::unique_ptr<QWidget> widget(entry.make(fixture.store(), metrics));
    widget->setAttribute(Qt::WA_DontShowOnScreen);
    widget->show();
    settle();
    widget->resize(frameSize(entry.frame, window, metrics.metrics(), *widget));
    settle();
    use(*widget);
    // Deleted while the store and metrics it refers to still exist.
    widget.reset();
    settle();
}
