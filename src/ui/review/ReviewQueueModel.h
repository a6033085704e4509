#pragma once

#include "model/CaseCandidate.h"
#include "model/DeliveryTask.h"
#include "ui/review/ReceivedAtTextWriter.h"
#include "ui/review/ReviewQueueRules.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QTimeZone>
#include <QUuid>

#include <optional>

class DeliveryStore;

// What one row of the review table draws, copied out of the store at a refresh.
struct ReviewQueueRow {
    QUuid taskID {};
    DeliveryTaskStatus status = DeliveryTaskStatus::pendingReview;
    ReviewQueueRules::RowTexts texts {};
    ReviewQueueRules::PrimaryLabel primary {};
    bool showsProgress = false; // this row's action runs
    bool buttonsEnabled = true; // the primary and final-ignore buttons

    bool operator==(const ReviewQueueRow &) const = default;
};

// The review table's rows: the visible waiting tasks by id, in the screen's order. A refresh changes
// rows in place (removals, insertions, changed rows), so the view keeps its selection and scroll
// position. A task's candidate count is worked out again only when its case number or party names or
// the case index change, not for every row at every store change.
class ReviewQueueModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit ReviewQueueModel(QObject *parent = nullptr);

    struct Filter {
        QString searchText {};
        ReviewSortOrder sortOrder = ReviewSortOrder::newest;
        std::optional<QUuid> workingTaskID {};
        bool isReindexing = false;
    };

    void refresh(const DeliveryStore &store, const Filter &filter);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const ReviewQueueRow &row(int index) const { return m_rows[index]; }
    // The tasks as they stood at the last refresh, for the row actions.
    const DeliveryTask &task(int index) const { return m_source[m_taskIndexes[index]]; }
    std::optional<int> indexOf(const QUuid &taskID) const;

private:
    qsizetype candidateCount(const DeliveryStore &store, const DeliveryTask &task);
    ReviewQueueRules::RowTexts rowTexts(const DeliveryTask &task);

    // The store's list as it stood at the last refresh (shared, not copied) and each row's place in it.
    QList<DeliveryTask> m_source;
    QList<qsizetype> m_taskIndexes;
    QList<ReviewQueueRow> m_rows;
    ReceivedAtTextWriter m_receivedAtWriter {QTimeZone::systemTimeZone()};

    struct CandidateCount {
        std::optional<QString> caseNumber {};
        std::optional<QStringList> partyNames {};
        qsizetype count = 0;
    };
    // Formatting a date is the dearest part of a row's texts; a task's receipt time never changes.
    QHash<QUuid, QString> m_receivedAtTexts;
    QList<CaseCandidate> m_countedIndex;
    QHash<QUuid, CandidateCount> m_candidateCounts;
};
