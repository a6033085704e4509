/*
 * Registers two shots of the whole root view, one as it opens and one switched to the review
 * section. Both use a single update controller that lives until the program ends.
 */
#include "ScreenshotRegistry.h"

#include "app/MainWindow.h"
#include "app/RootView.h"
#include "ui/services/SoftwareUpdateController.h"

#include <memory>

namespace {

SoftwareUpdateController &shotUpdater()
{
    // Created on the first render, not during static initialisation, and then shared by all later
    // ones.
    static const std::unique_ptr<SoftwareUpdateController> updater = SoftwareUpdateController::live(false);
    return *updater;
}

// The whole window on the dashboard, and on the review queue with its red badge selected.
const ScreenshotRegistration rootShot(QStringLiteral("root"), ScreenshotFrame::window,
                                      [](DeliveryStore &store, LayoutMetricsSource &) -> QWidget * {
                                          // The opening width only serves construction; the
                                          // renderer resizes the view to each shot's window
                                          // afterwards.
                                          return new RootView(store, shotUpdater(),
                                                              RootView::LocalServicesPreparation::skipped,
                                                              MainWindow::openingSize.width());
                                      });

const ScreenshotRegistration rootReviewShot(QStringLiteral("root-review"), ScreenshotFrame::window,
                                            [](DeliveryStore &store, LayoutMetricsSource &) -> QWidget * {
                                                auto *root = new RootView(store, shotUpdater(),
                                                                          RootView::LocalServicesPreparation::skipped,
                                                                          MainWindow::openingSize.width());
                                                // Selected before the view is first shown, so the
                                                // renderer's event rounds already work on the review
                                                // page.
                                                root->select(AppSection::review);
                                                return root;
                                            });

} // namespace
