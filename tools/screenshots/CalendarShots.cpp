/*
 * Builds the calendar screenshots from made-up hearings. Fixed rows pass through tasksOf and
 * hearingTask to become completed delivery tasks, which CalendarShotPage loads into a private
 * DeliveryStore with fake services before it opens the real calendar view. The factories at the
 * end return a new widget on each run and ignore the store they are handed, so that store is left
 * as it was. Two of them need no store at all and stack cards in a CardColumn. Hearing dates are
 * counted from today, so upcoming rows stay upcoming whenever the shots are taken.
 */
#include "ScreenshotRegistry.h"

#include "hearing/CalendarPermissionServicing.h"
#include "hearing/CourtSummonsRecognizing.h"
#include "store/DeliveryStore.h"
#include "ui/calendar/ArchivedSummonsScanCard.h"
#include "ui/calendar/CalendarConnectionCard.h"
#include "ui/calendar/HearingCalendarView.h"
#include "ui/design/AppPalette.h"
#include "ui/design/AppSearchField.h"
#include "ui/design/LayoutMetricsSource.h"

#include <QCoroTimer>
#include <QPainter>
#include <QTimeZone>
#include <QVBoxLayout>

#include <chrono>

namespace {

// The calendar access the page's store reports, without a calendar server.
class ShotCalendarPermission final : public CalendarPermissionServicing
{
public:
    // The status given here decides the answers below: a request or reconnect succeeds just when
    // it is fullAccess, and neither changes it. With notDetermined, requestAccess yields false and
    // recheck still yields notDetermined.
    explicit ShotCalendarPermission(CalendarAuthorizationStatus status) : m_status(status) {}
    CalendarAuthorizationStatus authorizationStatus() const override { return m_status; }
    QCoro::Task<bool> requestAccess() override { co_return m_status == CalendarAuthorizationStatus::fullAccess; }
    QCoro::Task<bool> reconnect(QWidget *) override { co_return m_status == CalendarAuthorizationStatus::fullAccess; }
    QCoro::Task<CalendarAuthorizationStatus> recheck() override { co_return m_status; }
    QCoro::Task<> signOut() override { co_return; }
    // There is no account behind this service, so the address is absent even when the status is
    // fullAccess.
    std::optional<QUrl> accountServerURL() const override { return std::nullopt; }

private:
    CalendarAuthorizationStatus m_status;
};

// A recognition that is still reading when the shot is taken.
class ShotSlowRecognizer final : public CourtSummonsRecognizing
{
public:
    QCoro::Task<QList<CourtSummonsInformation>> recognize(QList<DeliveryDocument>, std::optional<QString>,
                                                          std::optional<QString>) override
    {
        // The wait outlasts the taking of a picture, which holds the scan in its reading state;
        // the empty list is reached only after a full day. The arguments are ignored, so no
        // document is opened here.
        co_await QCoro::sleepFor(std::chrono::hours(24));
        co_return {};
    }
};

// One row of sample data. A negative daysFromNow puts the hearing in the past, and a null court or
// venue becomes an absent value in hearingTask rather than an empty string.
struct ShotHearing {
    const char *caseNumber;
    int daysFromNow;
    const char *court;
    const char *venue;
    HearingCalendarWriteStatus status;
};

// Every offset is positive, so these hearings lie ahead of today. The rows cover both write
// statuses, a longer venue name and a hearing without a venue.
const ShotHearing upcomingHearings[] = {
    {"（2024）京0105民初1203号", 2, "北京市朝阳区人民法院", "第一法庭", HearingCalendarWriteStatus::created},
    {"（2024）京0105民初988号", 9, "北京市朝阳区人民法院", "第十二法庭（东区三楼）", HearingCalendarWriteStatus::alreadyExists},
    {"（2024）京0108民初24567号", 20, "北京市海淀区人民法院", nullptr, HearingCalendarWriteStatus::created},
    {"（2024）京02民终5521号", 41, "北京市第二中级人民法院", "第三审判庭", HearingCalendarWriteStatus::created},
};

// Every offset is negative, from 6 to 75 days back. The second row has no court, so the layout is
// also tried without one.
const ShotHearing pastHearings[] = {
    {"（2024）京0105民初734号", -6, "北京市朝阳区人民法院", "第五法庭", HearingCalendarWriteStatus::created},
    {"（2023）京0105民初19876号", -30, nullptr, "第二法庭", HearingCalendarWriteStatus::alreadyExists},
    {"（2023）京0101民初4410号", -75, "北京市东城区人民法院", "第一法庭", HearingCalendarWriteStatus::created},
};

// Makes a completed task with one summons and one calendar record tied to it by summonsID. The
// serial must differ within a set of tasks, because the message id and the event identifier are
// derived from it: serial 3 gives message 5003 and event-3.
DeliveryTask hearingTask(const ShotHearing &hearing, int serial)
{
    const QTimeZone shanghai(QByteArrayLiteral("Asia/Shanghai"));
    // Today is read in Shanghai time, whatever zone the machine uses, because the start time is
    // built in that zone too. At 20:00 UTC it is already the next day there, and daysFromNow
    // counts from that day.
    const QDate today = QDateTime::currentDateTimeUtc().toTimeZone(shanghai).date();
    // The serial spreads the start times between 9:00 and 14:30: serial 1 gives 10:30, serial 2
    // gives 11:00, and serial 6 wraps round to 9:00.
    const QDateTime startAt(today.addDays(hearing.daysFromNow), QTime(9 + serial % 6, serial % 2 ? 30 : 0), shanghai);
    // A hearing 2 days ahead therefore has a receipt date 19 days ago.
    const QDateTime receivedAt = startAt.addDays(-21);
    const CourtSummonsInformation summons{
        .id = QUuid::createUuid(),
        .documentName = QStringLiteral("传票-%1.pdf").arg(QString::fromUtf8(hearing.caseNumber)),
        .caseNumber = QString::fromUtf8(hearing.caseNumber),
        .cause = QStringLiteral("民间借贷纠纷"),
        .startAt = startAt,
        .venue = hearing.venue ? std::optional<QString>(QString::fromUtf8(hearing.venue)) : std::nullopt,
        .courtName = hearing.court ? std::optional<QString>(QString::fromUtf8(hearing.court)) : std::nullopt};
    // The detail text has to agree with the status. Everything but created gets the duplicate
    // wording, which suits alreadyExists, the one other status in the rows; a row with a third
    // status would need its own text.
    const HearingCalendarRecord record{
        .summonsID = summons.id,
        .documentName = summons.documentName,
        .status = hearing.status,
        .detail = hearing.status == HearingCalendarWriteStatus::created
            ? QStringLiteral("已写入 iCloud“开庭”日历，并回读校验标题、时间、地点和提醒。")
            : QStringLiteral("日历中已有相同标题和开庭时间的日程，未重复创建。"),
        .eventIdentifier = QStringLiteral("event-%1").arg(serial),
        .calendarName = std::nullopt,
        .calendarSource = std::nullopt,
        .processedAt = receivedAt.addSecs(600)};
    return DeliveryTask{.id = QUuid::createUuid(),
                        .messageID = 5000 + serial,
                        .receivedAt = receivedAt,
                        .caseNumber = QString::fromUtf8(hearing.caseNumber),
                        .status = DeliveryTaskStatus::completed,
                        .summons = QList<CourtSummonsInformation>{summons},
                        .hearingCalendarRecords = QList<HearingCalendarRecord>{record}};
}

// The choices that differ between shots. Factories fill it with designated initializers, which
// must follow the order of declaration, and a field they leave out keeps the default given here:
// full access, no scan and no search.
struct PageSetup {
    QList<DeliveryTask> tasks {};
    CalendarAuthorizationStatus status = CalendarAuthorizationStatus::fullAccess;
    bool slowRecognizer = false;
    bool scans = false;
    QString searchText {};
};

// The calendar page on a store of its own, holding just the hearings of the shot.
class CalendarShotPage final : public QWidget
{
public:
    // The order matters: the services must be complete before they are moved into the store, and
    // the store must exist before the view that is given a reference to it.
    CalendarShotPage(const LayoutMetricsSource &metrics, PageSetup setup)
    {
        DeliveryStoreServices services;
        services.calendarPermissionService = std::make_shared<ShotCalendarPermission>(setup.status);
        // Without this flag the recognizer stays as DeliveryStoreServices sets it by default.
        if (setup.slowRecognizer)
            services.summonsRecognizer = std::make_shared<ShotSlowRecognizer>();
        m_store = std::make_unique<DeliveryStore>(setup.tasks, AppSafetySettings{}, std::move(services), false);
        // Asked for before the view is built, so that the view does not start from the state of a
        // store that has never looked at its permission service.
        m_store->refreshCalendarConnectionState();
        // Both callbacks do nothing and report failure, so no calendar program or address is
        // opened through them during a shot.
        auto *view = new HearingCalendarView(*m_store, metrics,
                                             CalendarApplicationOpener({}, [](const QString &, const QStringList &) { return false; },
                                                                       [](const QUrl &) { return false; }));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        // The text goes into the real field, as if typed. The result of findChild is used
        // unchecked, so the view must contain an AppSearchField by the time its constructor
        // returns.
        if (!setup.searchText.isEmpty())
            view->findChild<AppSearchField *>()->setText(setup.searchText);
        // The constructor starts the scan and does not wait for it, so with the slow recognizer
        // the page is handed back while reading is still going on.
        if (setup.scans)
            view->startArchivedSummonsScan();
    }

private:
    std::unique_ptr<DeliveryStore> m_store;
};

// One serial runs through both lists, which keeps the derived ids unique within a page. With both
// flags set, upcoming hearings take 1 to 4 and past ones 5 to 7; with past alone, they take 1 to
// 3.
QList<DeliveryTask> tasksOf(bool upcoming, bool past)
{
    QList<DeliveryTask> tasks;
    int serial = 0;
    if (upcoming) {
        for (const ShotHearing &hearing : upcomingHearings)
            tasks.append(hearingTask(hearing, ++serial));
    }
    if (past) {
        for (const ShotHearing &hearing : pastHearings)
            tasks.append(hearingTask(hearing, ++serial));
    }
    return tasks;
}

// An archived case whose documents the scan is reading.
DeliveryTask archivedCase()
{
    // The message id stays clear of those from hearingTask, which start at 5001, so this case can
    // join the same store.
    DeliveryTask task{.id = QUuid::createUuid(),
                      .messageID = 4000,
                      .receivedAt = QDateTime::currentDateTimeUtc().addDays(-40),
                      .caseNumber = QStringLiteral("（2023）京0105民初16620号"),
                      .status = DeliveryTaskStatus::completed};
    // A document with a local path sets this case apart from the hearing tasks, which are given no
    // documents.
    task.documents = {DeliveryDocument{.id = QUuid::createUuid(), .name = QStringLiteral("传票.pdf"),
                                       .localPath = QStringLiteral("/tmp/tessarune-shot/传票.pdf")}};
    return task;
}

// Several cards stacked on the canvas.
class CardColumn final : public QWidget
{
public:
    CardColumn()
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(20, 20, 20, 20);
        layout->setSpacing(12);
    }
    // The cast relies on the constructor having installed a QVBoxLayout. Adding a card also makes
    // this column its parent, so the cards are freed with it.
    void add(QWidget *card) { static_cast<QVBoxLayout *>(layout())->addWidget(card); }
    // The width is fixed at 900 while the height still comes from the layout, so the column grows
    // with the number of cards.
    QSize sizeHint() const override { return {900, QWidget::sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppPalette::color(AppPalette::canvas));
    }
};

const ScreenshotRegistration scheduleShot(QStringLiteral("calendar"), ScreenshotFrame::detailArea,
                                          [](DeliveryStore &, LayoutMetricsSource &metrics) -> QWidget * {
                                              return new CalendarShotPage(metrics, {.tasks = tasksOf(true, true)});
                                          });

const ScreenshotRegistration historyShot(QStringLiteral("calendar-history-scan-result"), ScreenshotFrame::detailArea,
                                         [](DeliveryStore &, LayoutMetricsSource &metrics) -> QWidget * {
                                             // Numbering restarts at 1 for this page, so its first
                                             // hearing is at 10:30, while the same row in the full
                                             // schedule has serial 5 and starts at 14:30.
                                             return new CalendarShotPage(metrics, {.tasks = tasksOf(false, true), .scans = true});
                                         });

const ScreenshotRegistration searchShot(QStringLiteral("calendar-search-no-match"), ScreenshotFrame::detailArea,
                                        [](DeliveryStore &, LayoutMetricsSource &metrics) -> QWidget * {
                                            // The sample case numbers all carry 京 and none
                                            // contains this text, so the search finds nothing
                                            // although the store is full.
                                            return new CalendarShotPage(metrics, {.tasks = tasksOf(true, true),
                                                                                  .searchText = QStringLiteral("沪01")});
                                        });

const ScreenshotRegistration emptyShot(QStringLiteral("calendar-empty"), ScreenshotFrame::detailArea,
                                       [](DeliveryStore &, LayoutMetricsSource &metrics) -> QWidget * {
                                           // With tasks left out the store is empty, and the
                                           // status shows a user who has not yet been asked for
                                           // access.
                                           return new CalendarShotPage(
                                               metrics, {.status = CalendarAuthorizationStatus::notDetermined});
                                       });

const ScreenshotRegistration scanningShot(QStringLiteral("calendar-scanning"), ScreenshotFrame::detailArea,
                                          [](DeliveryStore &, LayoutMetricsSource &metrics) -> QWidget * {
                                              // The archived case gives the scan a document to
                                              // read, and the slow recognizer then never finishes
                                              // within the shot. The upcoming hearings keep the
                                              // schedule filled meanwhile.
                                              QList<DeliveryTask> tasks = tasksOf(true, false);
                                              tasks.append(archivedCase());
                                              return new CalendarShotPage(
                                                  metrics, {.tasks = tasks, .slowRecognizer = true, .scans = true});
                                          });

const ScreenshotRegistration connectionShot(
    QStringLiteral("calendar-connection-card"), ScreenshotFrame::natural,
    [](DeliveryStore &, LayoutMetricsSource &metrics) -> QWidget * {
        auto *column = new CardColumn;
        // One card for each of five connection states, top to bottom. The failed state carries the
        // longest message, which shows how the card copes with more text.
        for (const ServiceConnectionState &state :
             {ServiceConnectionState::available(QStringLiteral("已获完全访问，可在后续写入前检查重复日程")),
              ServiceConnectionState::permissionRequired(QStringLiteral("日历访问已被拒绝，请在系统设置中重新允许")),
              ServiceConnectionState::failed(QStringLiteral("日历授权请求失败：无法连接日历服务器，请检查网络连接后再试；"
                                                            "如仍失败，请在账户设置中确认服务器地址与用户名。")),
              ServiceConnectionState::notChecked(), ServiceConnectionState::checking()}) {
            auto *card = new CalendarConnectionCard(metrics);
            card->setContent(CalendarConnectionCardContent::make(state));
            column->add(card);
        }
        return column;
    });

const ScreenshotRegistration scanCardShot(
    QStringLiteral("calendar-scan-card"), ScreenshotFrame::natural,
    [](DeliveryStore &, LayoutMetricsSource &metrics) -> QWidget * {
        auto *column = new CardColumn;
        const QString finished = QStringLiteral("已检查 12 个已归档案件、57 份本地文书；识别到 6 份传票；新建日程 3 项；日历已有 1 项；"
                                                "沿用既有成功记录 1 项；待核对 1 项。");
        // The inputs pair related cases. The first two are running scans: 4 of 12 with a long case
        // number, then 0 of 0, where a share of the total cannot be computed by division. The last
        // two use the same finished message, so any difference between them comes from the
        // summary: 3 created events against one review and one failure.
        const ArchivedSummonsScanCardContent::Input inputs[] = {
            {.isScanning = true,
             .progress = ArchivedSummonsScanProgress{4, 12,
                                                     QStringLiteral("（2023）京0105民初16620号之一（很长的案号用来检查单行截断效果）")}},
            {.isScanning = true, .progress = ArchivedSummonsScanProgress{0, 0, QStringLiteral("未识别案号")}},
            {.message = QStringLiteral("没有找到带本地文书路径的已归档案件。")},
            {.message = finished, .summary = ArchivedSummonsScanSummary{.scannedCaseCount = 12, .createdEventCount = 3}},
            {.message = finished,
             .summary = ArchivedSummonsScanSummary{.scannedCaseCount = 12, .reviewRequiredCount = 1, .failedCount = 1}},
        };
        for (const ArchivedSummonsScanCardContent::Input &input : inputs) {
            auto *card = new ArchivedSummonsScanCard(metrics);
            card->setContent(ArchivedSummonsScanCardContent::make(input));
            column->add(card);
        }
        return column;
    });

} // namespace
