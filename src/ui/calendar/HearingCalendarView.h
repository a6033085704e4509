#pragma once

#include "CalendarConnectionCardContent.h"
#include "HearingCalendarListing.h"

#include "platform/workspace/CalendarApplicationOpener.h"
#include "ui/settings/PermissionGuidanceSheet.h"
#include "platform/core/TaskScope.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class AppButton;
class AppPageTitle;
class AppSearchField;
class ArchivedSummonsScanCard;
class CalendarConnectionCard;
class ActivityIndicator;
class DeliveryStore;
class HearingCalendarEmptyPage;
class HearingDetailPane;
class HearingScheduleList;
class LayoutMetricsSource;
class QStackedWidget;
class QVBoxLayout;
class SurfaceCard;

// The "开庭日历" page: the hearings written to (or found in) the "开庭" calendar, searched, upcoming
// first beside the selected hearing's detail with the history folded below; the calendar connection
// card; the archived-summons scan and its result; opening the calendar application.
//
// Built by the root view for the calendar section as HearingCalendarView(store, metrics). The store and
// the metrics source outlive the view. `calendarOpener` opens the calendar application; tests give one
// whose launchers only record.
//
// The page holds only view state (search text, selection, history fold, the open guidance sheet) and
// derives its lists from the store's tasks at every refresh: one queued refresh per event-loop turn
// after the store's changed().
class HearingCalendarView final : public QWidget
{
    Q_OBJECT

public:
    HearingCalendarView(DeliveryStore &store, const LayoutMetricsSource &metrics,
                        CalendarApplicationOpener calendarOpener = CalendarApplicationOpener(),
                        QWidget *parent = nullptr);
    ~HearingCalendarView() override;

    std::optional<QString> selectedItemID() const { return m_selectedItemID; }
    // The calendar guidance sheet while it is open.
    PermissionGuidanceSheet *guidanceSheet() const { return m_guidanceSheet.data(); }

    // The header's and the empty page's scan button.
    void startArchivedSummonsScan();
    // The header's "打开日历应用" and the detail pane's "在日历应用中查看".
    void openSystemCalendar();
    // The connection card's and the empty page's connection button.
    void connectionCardAction();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeHeader();
    QWidget *makeScheduleArea();
    void scheduleRefresh();
    // Reads the store and renders everything; `searchEdited` when the search text just changed.
    void refresh(bool searchEdited = false);
    void normalizeSelection(const HearingCalendarListing &listing);
    void expandHistoryIfNoUpcoming(const HearingCalendarListing &listing);
    void setSearchText(const QString &text);
    void selectItem(const QString &itemID);
    void toggleHistory();
    void showCalendarGuidance();
    void placeScanSpinner();
    void placeColumns();
    void applyStyle();
    QCoro::Task<> scanArchivedSummonsTask();
    QCoro::Task<> openSystemCalendarTask();
    QCoro::Task<> requestCalendarAccessTask(CalendarConnectionCardContent::Action action);

    DeliveryStore *m_store;
    const LayoutMetricsSource &m_metrics;
    CalendarApplicationOpener m_calendarOpener;
    // How the last try to open the calendar application ended; the connection card says what failed.
    CalendarApplicationOpener::Outcome m_calendarOpen = CalendarApplicationOpener::Outcome::opened;

    QString m_searchText;
    std::optional<QString> m_selectedItemID;
    bool m_isPastScheduleExpanded = false;
    QPointer<PermissionGuidanceSheet> m_guidanceSheet;
    std::optional<QStringList> m_lastFilteredItemIDs;
    bool m_refreshQueued = false;

    QVBoxLayout *m_column;
    QVBoxLayout *m_cards = nullptr;
    AppPageTitle *m_title;
    AppSearchField *m_search;
    AppButton *m_scanButton;
    ActivityIndicator *m_scanSpinner;
    AppButton *m_openCalendarButton;
    CalendarConnectionCard *m_connectionCard;
    ArchivedSummonsScanCard *m_scanCard;
    QStackedWidget *m_area;
    HearingCalendarEmptyPage *m_emptyPage;
    SurfaceCard *m_listCard;
    HearingScheduleList *m_scheduleList;
    QStackedWidget *m_detailColumn;
    HearingDetailPane *m_detailPane;
    // Owns the coroutines this view starts.
    TaskScope m_tasks;
};
