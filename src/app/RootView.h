#pragma once

#include "ui/design/AppSection.h"
#include "ui/design/LayoutMetricsSource.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class DeliveryStore;
class Sidebar;
class SoftwareUpdateController;

// The content of a main window: the sidebar, a one-pixel divider and the screen of the selected section.
// It is the only producer of its window's layout metrics, classified from its own width. Changing the
// section builds that section's screen afresh, dropping the previous screen with its state.
class RootView final : public QWidget
{
    Q_OBJECT

public:
    enum class LocalServicesPreparation { automatic, skipped };

    // `openingWidth` is the width the window opens at: the first screen is built in the metrics of that
    // width, so it is not styled and measured twice before it first shows.
    RootView(DeliveryStore &store, SoftwareUpdateController &softwareUpdater,
             LocalServicesPreparation preparation, int openingWidth, QWidget *parent = nullptr);
    ~RootView() override;

    AppSection selection() const { return m_selection; }
    void select(AppSection section);
    // The sidebar badge's number for the section; none for the dashboard and settings.
    std::optional<int> badgeCount(AppSection section) const;
    const LayoutMetricsSource &layoutMetrics() const { return m_metrics; }
    Sidebar *sidebar() const { return m_sidebar; }
    QWidget *screen() const { return m_screen; }

Q_SIGNALS:
    void selectionChanged(AppSection section);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *makeScreen(AppSection section);
    // Screens call this from their own slots: the switch waits for the event loop, which keeps the
    // calling screen alive until its slot has returned.
    AppSectionNavigator navigator();
    void scheduleRefresh();
    void refresh();
    void prepareLocalServices();

    DeliveryStore &m_store;
    SoftwareUpdateController &m_softwareUpdater;
    LocalServicesPreparation m_preparation;
    LayoutMetricsSource m_metrics;
    AppSection m_selection = AppSection::dashboard;
    Sidebar *m_sidebar;
    QWidget *m_detail;
    QPointer<QWidget> m_screen;
    bool m_refreshScheduled = false;
    bool m_didStart = false;
};
