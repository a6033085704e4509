#pragma once

#include <QList>
#include <QSize>
#include <QString>

#include <functional>

class DeliveryStore;
class LayoutMetricsSource;
class QWidget;

// The screens, sheets and components the screenshots program renders. Each screen registers itself from
// its own file tools/screenshots/<Screen>Shots.cpp with a static registration:
//
//     static const ScreenshotRegistration dashboardShot(
//         QStringLiteral("dashboard"), ScreenshotFrame::detailArea,
//         [](DeliveryStore &store, LayoutMetricsSource &metrics) -> QWidget * {
//             return new DashboardView(store, metrics, [](AppSection) {});
//         });
//
// The program renders each entry at the four breakpoint widths, in light and in dark, from the fixture
// store (tests/ui/common/UiStoreFixture.h), into <outdir>/<name>-<breakpoint>-<light|dark>.png. The
// factory's widget is deleted after its shot; the events queued while it settles are run first.
enum class ScreenshotFrame {
    window,     // the whole main window width and height (the root view)
    detailArea, // a screen: the window less its sidebar and divider
    natural,    // a sheet or component: its own size hint, no wider than the detail area
    fixed,      // a window or sheet of a set size: the size it gave itself
};

struct ScreenshotEntry {
    using Factory = std::function<QWidget *(DeliveryStore &store, LayoutMetricsSource &metrics)>;

    QString name {};
    ScreenshotFrame frame = ScreenshotFrame::detailArea;
    Factory make {};
};

class ScreenshotRegistry
{
public:
    static void add(ScreenshotEntry entry);
    static const QList<ScreenshotEntry> &entries();

private:
    static QList<ScreenshotEntry> &mutableEntries();
};

struct ScreenshotRegistration {
    ScreenshotRegistration(QString name, ScreenshotFrame frame, ScreenshotEntry::Factory make)
    {
        ScreenshotRegistry::add({std::move(name), frame, std::move(make)});
    }
};
