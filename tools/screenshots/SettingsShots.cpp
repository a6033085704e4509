/*
 * Registers the shots of the settings page, the settings window, the permission sheets and the
 * invitation guide. The page and the window share one update controller, created when a factory
 * first asks for it. Shots of a lower half build the same widget as their plain counterpart and
 * queue a scroll, which runs once the renderer processes events.
 */
#include "ScreenshotRegistry.h"

#include "app/SettingsWindow.h"
#include "platform/update/SoftwareUpdater.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/services/SoftwareUpdateController.h"
#include "ui/settings/InvitationBetaGuideSheet.h"
#include "ui/settings/PermissionGuidanceSheet.h"
#include "ui/settings/SettingsView.h"

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QSettings>

namespace {

// One controller for every shot, switched on, with no feed and nothing started.
SoftwareUpdateController &shotUpdateController()
{
    // As a function static, this is built when the first settings shot is rendered, after main has
    // created the application, and not during static initialisation. Its settings go to an ini
    // file in the temporary folder, apart from the application's own.
    static SoftwareUpdateController controller(
        std::make_unique<SoftwareUpdater>(UpdateFeedConfiguration{}, QStringLiteral("0.1.0"),
                                          std::make_shared<QSettings>(QDir::tempPath() + QStringLiteral("/tessarune-shots-updates.ini"),
                                                                      QSettings::IniFormat),
                                          nullptr, SoftwareUpdater::Installer(), QString()),
        false);
    // Runs on every call, not just the first, so each shot starts with the checks switched on even
    // if an earlier one changed that.
    controller.setAutomaticallyChecksForUpdates(true);
    return controller;
}

const ScreenshotRegistration settingsShot(QStringLiteral("settings"), ScreenshotFrame::detailArea,
                                          [](DeliveryStore &store, LayoutMetricsSource &metrics) -> QWidget * {
                                              return new SettingsView(store, shotUpdateController(), metrics);
                                          });

// The lower half of the page: updates, local data and support, the identity card.
const ScreenshotRegistration settingsScrolledShot(
    QStringLiteral("settings-scrolled"), ScreenshotFrame::detailArea,
    [](DeliveryStore &store, LayoutMetricsSource &metrics) -> QWidget * {
        auto *view = new SettingsView(store, shotUpdateController(), metrics);
        // The scroll range is not known until the widget has been laid out, and the factory
        // returns before it is shown. The zero timer waits for the renderer's event rounds; with
        // the view as its context it is dropped if the view goes first.
        QTimer::singleShot(0, view, [view] {
            // The lookup is by object name and its result is used directly, so the page must keep
            // a scroll area called "settingsScroll".
            QScrollBar *bar = view->findChild<QScrollArea *>(QStringLiteral("settingsScroll"))->verticalScrollBar();
            bar->setValue(bar->maximum());
        });
        return view;
    });

// The settings window of 文件 › 设置…, at its own fixed size and metrics, at the top and scrolled down.
const ScreenshotRegistration settingsWindowShot(QStringLiteral("settings-window"), ScreenshotFrame::fixed,
                                                [](DeliveryStore &store, LayoutMetricsSource &) -> QWidget * {
                                                    return new SettingsWindow(store, shotUpdateController());
                                                });

const ScreenshotRegistration settingsWindowScrolledShot(
    QStringLiteral("settings-window-scrolled"), ScreenshotFrame::fixed,
    [](DeliveryStore &store, LayoutMetricsSource &) -> QWidget * {
        auto *window = new SettingsWindow(store, shotUpdateController());
        // A fixed frame keeps the size the window already has, so the renderer's later resize does
        // not alter the scroll range read here.
        QTimer::singleShot(0, window, [window] {
            QScrollBar *bar = window->findChild<QScrollArea *>(QStringLiteral("settingsScroll"))->verticalScrollBar();
            bar->setValue(bar->maximum());
        });
        return window;
    });

const ScreenshotRegistration messagesGuidanceShot(
    QStringLiteral("settings-guidance-messages"), ScreenshotFrame::natural,
    [](DeliveryStore &, LayoutMetricsSource &) -> QWidget * {
        return new PermissionGuidanceSheet(DataConnectionGuidance::messages, SystemSettingsNavigator());
    });

const ScreenshotRegistration calendarGuidanceShot(
    QStringLiteral("settings-guidance-calendar-failed"), ScreenshotFrame::natural,
    [](DeliveryStore &, LayoutMetricsSource &) -> QWidget * {
        // The opener returns false and opens nothing, which lets the sheet show a failed attempt
        // without reaching the real system settings. The attempt is made before the sheet is
        // returned, so the picture already includes its outcome.
        auto *sheet = new PermissionGuidanceSheet(DataConnectionGuidance::calendar,
                                                  SystemSettingsNavigator([](const QUrl &) { return false; }));
        sheet->openSystemSettings();
        return sheet;
    });

const ScreenshotRegistration invitationGuideShot(QStringLiteral("settings-privacy-boundary"), ScreenshotFrame::natural,
                                                 [](DeliveryStore &, LayoutMetricsSource &) -> QWidget * {
                                                     return new InvitationBetaGuideSheet();
                                                 });

// Its lower half: the permissions it needs and how to withdraw them.
const ScreenshotRegistration invitationGuideScrolledShot(
    QStringLiteral("settings-privacy-boundary-scrolled"), ScreenshotFrame::natural,
    [](DeliveryStore &, LayoutMetricsSource &) -> QWidget * {
        auto *sheet = new InvitationBetaGuideSheet();
        QTimer::singleShot(0, sheet, [sheet] {
            // Found by type alone, so this takes the first scroll area in the sheet; a second one
            // added before it would be scrolled instead.
            QScrollBar *bar = sheet->findChild<QScrollArea *>()->verticalScrollBar();
            bar->setValue(bar->maximum());
        });
        return sheet;
    });

} // namespace
