#pragma once

#include "model/DeliveryTask.h"
#include "model/PastedMessageImportResult.h"
#include "ui/design/AppSection.h"
#include "ui/review/FolderChoicePanel.h"
#include "ui/review/ReviewQueueRules.h"
#include "platform/core/TaskScope.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class AppButton;
class AppLabel;
class AppPageTitle;
class AppSearchField;
class ButtonProgress;
class DeliveryStore;
class LayoutMetricsSource;
class QComboBox;
class QHBoxLayout;
class QListView;
class QStackedWidget;
class QVBoxLayout;
class ReviewQueueHeaderBand;
class ReviewQueueModel;
class ReviewQueueRowDelegate;
class ReviewRowInteraction;
class RoundedBox;
class SymbolTile;

// The exceptions screen "异常处理": the tasks the automatic processing left for review, searched and
// sorted, each with the one step that moves it on, and three screen-wide actions (re-scan the case
// root, choose another root, archive everything archivable). It opens the supplement sheet and the
// party-match sheet for a row and, when a sheet or a re-match has made a task downloadable, selects it,
// switches the window to the inbox and starts the download.
//
// Construction, by the root view:
//     new ReviewQueueView(store, metricsSource, [root](AppSection section) { root->select(section); });
// `chooseFolder` answers the case-root panel; the default is the application's folder panel.
// The screen follows the store's `changed()` with one queued refresh per event-loop turn; a store
// operation it starts runs on when the screen is gone, which then writes nothing.
class ReviewQueueView final : public QWidget
{
    Q_OBJECT

public:
    ReviewQueueView(DeliveryStore &store, LayoutMetricsSource &metrics, AppSectionNavigator onNavigate,
                    QWidget *parent = nullptr, FolderChooser chooseFolder = chooseFolderWithPanel);
    ~ReviewQueueView() override;

    // View state, for the row actions, the sheets and tests.
    std::optional<QString> actionMessage() const { return m_actionMessage; }
    std::optional<QUuid> workingTaskID() const { return m_workingTaskID; }
    bool isReindexing() const { return m_isReindexing; }
    bool isArchivingAll() const { return m_isArchivingAll; }
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    void setSortOrder(ReviewSortOrder order);
    ReviewQueueModel &model() const { return *m_model; }
    QListView *listView() const { return m_list; }
    ReviewQueueRowDelegate &rowDelegate() const { return *m_delegate; }
    ReviewRowInteraction &rowInteraction() const { return *m_rowInteraction; }
    QDialog *openSheet() const { return m_sheet; }

    // The toolbar's actions.
    void rescanDirectory();
    void pickCaseRoot();
    void archiveAll();
    // A row's controls.
    void performPrimaryAction(const QUuid &taskID);
    void finallyIgnore(const QUuid &taskID);
    void showFullMessage(const QUuid &taskID);
    // What the two sheets report.
    void handleSupplementImported(const PastedMessageImportResult &result);
    void handlePartyMatchResolved(const DeliveryTask &task);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> runRescan(qsizetype countBefore);
    QCoro::Task<> runChooseRoot(QString folder);
    QCoro::Task<> runArchiveAll();
    QCoro::Task<> advanceReviewTask(DeliveryTask task);
    QCoro::Task<> runFinalIgnore(QUuid taskID);
    void startDownload(const QUuid &taskID);
    void openInbox(const QUuid &taskID);
    void routeSheetResult(const QUuid &taskID, const ReviewQueueRules::SheetResultRouting &routing);
    void presentSupplementSheet(const QUuid &taskID);
    void presentPartyMatchSheet(const QUuid &taskID);
    std::optional<DeliveryTask> shownTask(const QUuid &taskID) const;
    void setActionMessage(std::optional<QString> message);
    void scheduleRefresh();
    void refresh();
    void applyMetrics();
    QWidget *makeHeader();
    QWidget *makeToolbarCard();
    QWidget *makeListCard();
    QWidget *makeEmptyState();
    QWidget *makeSearchEmptyState();

    DeliveryStore &m_store;
    LayoutMetricsSource &m_metrics;
    AppSectionNavigator m_onNavigate;
    FolderChooser m_chooseFolder;

    QString m_searchText;
    ReviewSortOrder m_sortOrder = ReviewSortOrder::newest;
    std::optional<QUuid> m_workingTaskID;
    bool m_isReindexing = false;
    bool m_isArchivingAll = false;
    std::optional<QString> m_actionMessage;
    bool m_refreshScheduled = false;
    QPointer<QDialog> m_sheet;

    QHBoxLayout *m_headerRow = nullptr;
    AppPageTitle *m_title = nullptr;
    AppSearchField *m_search = nullptr;
    QComboBox *m_sort = nullptr;
    QVBoxLayout *m_workArea = nullptr;
    RoundedBox *m_toolbar = nullptr;
    QVBoxLayout *m_toolbarColumn = nullptr;
    QHBoxLayout *m_introRow = nullptr;
    QVBoxLayout *m_introTexts = nullptr;
    QHBoxLayout *m_buttonRow = nullptr;
    SymbolTile *m_toolbarTile = nullptr;
    AppLabel *m_toolbarMessage = nullptr;
    AppButton *m_rescanButton = nullptr;
    ButtonProgress *m_rescanProgress = nullptr;
    AppButton *m_chooseRootButton = nullptr;
    AppButton *m_archiveAllButton = nullptr;
    QStackedWidget *m_cardPages = nullptr;
    QStackedWidget *m_listPages = nullptr;
    ReviewQueueHeaderBand *m_headerBand = nullptr;
    QListView *m_list = nullptr;
    ReviewQueueModel *m_model = nullptr;
    ReviewQueueRowDelegate *m_delegate = nullptr;
    ReviewRowInteraction *m_rowInteraction = nullptr;
    QList<QWidget *> m_emptyStates;
    // Owns the coroutines this view starts.
    TaskScope m_tasks;
};
