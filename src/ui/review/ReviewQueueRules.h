#pragma once

#include "model/ArchiveBatchSummary.h"
#include "model/CaseMatchBasis.h"
#include "model/DeliveryTask.h"
#include "model/ServiceConnectionState.h"
#include "ui/review/ReviewSortOrder.h"

#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

// The review queue's decisions, without widgets: which tasks the table shows and in which order,
// each row's texts and its one next step, the toolbar's buttons and the result line of every action.
namespace ReviewQueueRules {

// `query` is already trimmed; an empty query matches every task.
bool matchesSearch(const DeliveryTask &task, const QString &query);
// The waiting tasks (in the store's order) that match the search, sorted stably by receipt time.
QList<DeliveryTask> visibleTasks(const QList<DeliveryTask> &pendingReviewTasks, const QString &searchText,
                                 ReviewSortOrder order);
// The same choice and order as positions in `tasks`, taken from the waiting ones at `waitingIndexes`.
QList<qsizetype> visibleTaskIndexes(const QList<DeliveryTask> &tasks, const QList<qsizetype> &waitingIndexes,
                                    const QString &searchText, ReviewSortOrder order);

// Header, toolbar and states.
QString pageEyebrow();
QString pageTitle();
QString pageSubtitle();
QString searchPlaceholder();
QString toolbarTitle();
QString toolbarIntro();

struct ToolbarInput {
    bool isReindexing = false;
    bool isRowWorking = false; // a row's action runs
    bool isArchivingAll = false;
    bool caseDirectoryAccessEnabled = false;
    qsizetype archivableCount = 0;
};

struct ToolbarState {
    bool rescanEnabled = false;
    bool rescanShowsProgress = false;
    bool chooseRootEnabled = false;
    bool archiveAllEnabled = false;
    QString archiveAllTitle {};

    bool operator==(const ToolbarState &) const = default;
};

ToolbarState toolbarState(const ToolbarInput &input);

// Result lines of the three toolbar actions.
QString rescanMessage(const ServiceConnectionState &after, qsizetype countBefore, qsizetype countAfter);
QString chooseRootMessage(const ServiceConnectionState &after);
QString archiveAllMessage(const ArchiveBatchSummary &summary);

// Where a sheet's result leads: a message, then, for a task ready to download, the inbox and the download.
struct SheetResultRouting {
    QString message {};
    bool opensInbox = false;     // select the task, then switch to the inbox
    bool startsDownload = false; // only when the store would download it now

    bool operator==(const SheetResultRouting &) const = default;
};

// `task` is the supplemented task as the store holds it after the sheet's operation, if it still does.
SheetResultRouting supplementResultRouting(const std::optional<DeliveryTask> &task, bool canDownload);
SheetResultRouting partyMatchResultRouting(const DeliveryTask &task, bool canDownload);
// The title of a settled match; none recorded gives the plain "案件已匹配".
QString matchTitle(std::optional<CaseMatchBasis> basis);

// Row cells.
struct RowTexts {
    QString caseNumber {};
    QString courtName {};
    std::optional<QString> parties {};
    QString reason {};
    QString receivedAt {};

    bool operator==(const RowTexts &) const = default;
};

RowTexts rowTexts(const DeliveryTask &task, const QTimeZone &zone);
// The same with the receipt time already written out.
RowTexts rowTexts(const DeliveryTask &task, QString receivedAtText);
QString receivedAtText(const QDateTime &receivedAt, const QTimeZone &zone);

// The one next step of a row.
struct PrimaryInput {
    bool manualReviewLocked = false;
    bool hasDocumentSource = false;
    bool hasMessageDocumentTitle = false;
    bool canDownload = false;
    qsizetype candidateCount = 0;
    bool hasPartyNames = false;
};

struct PrimaryLabel {
    QString title {};
    QString symbol {};

    bool operator==(const PrimaryLabel &) const = default;
};

PrimaryLabel primaryLabel(const PrimaryInput &input);

// What pressing the primary button (or a step of advancing a task) does next.
// `rematch` for a locked task begins by resuming it.
enum class NextStep { openSupplementSheet, download, rematch };

NextStep nextStep(bool manualReviewLocked, bool hasDocumentSource, bool canDownload);
QString downloadStartMessage(bool hasMessageDocumentTitle);
QString readyAfterRematchMessage();
QString finalIgnoreSuccessMessage();

// The primary and final-ignore buttons of every row share one enabled state; the link is always on.
bool rowButtonsEnabled(bool isRowWorking, bool isReindexing, bool isDownloadActive);

QString finalIgnoreTitle();
QString showFullMessageTitle();

} // namespace ReviewQueueRules
