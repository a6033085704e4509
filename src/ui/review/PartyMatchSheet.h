#pragma once

#include "model/CaseCandidate.h"
#include "model/DeliveryTask.h"
#include "platform/core/TaskScope.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

class AppButton;
class AppLabel;
class ButtonProgress;
class DeliveryStore;
class LayoutMetricsSource;
class QLineEdit;
class QVBoxLayout;
class QWidget;

// The sheet in which the user settles one task's case folder by hand: by typing the parties' full
// names for the store to match, or by choosing one of the candidate folders, which the store remembers
// as a confirmed binding. The sheet changes no task itself.
//
// Usage, from a screen:
//     auto *sheet = new PartyMatchSheet(store, taskID, onResolved, this);
//     sheet->open();
// The sheet is window-modal, uses fixed sizes (no layout metrics) and deletes itself when it closes.
// When an action has bound the task to a folder it calls `onResolved` once with the task the store
// returned and then closes itself. The callback may delete the presenter (and with it the sheet). An
// action still running when the sheet is closed runs to its end and still reports a binding it made.
// "关闭" and Escape close the sheet without calling `onResolved`.
class PartyMatchSheet final : public QDialog
{
    Q_OBJECT

public:
    using ResolvedCallback = std::function<void(const DeliveryTask &)>;

    PartyMatchSheet(DeliveryStore &store, QUuid taskID, ResolvedCallback onResolved, QWidget *parent = nullptr);
    ~PartyMatchSheet() override;

    QUuid taskID() const { return m_taskID; }
    bool isWorking() const { return m_isWorking; }
    std::optional<QString> message() const { return m_message; }
    QString partyInput() const;

    // The match button's and the text field's action.
    void startMatching();
    // A candidate row's "选择并记住".
    void select(const CaseCandidate &candidate);

private:
    QCoro::Task<> runMatching(QString partyInput);
    QCoro::Task<> runSelection(CaseCandidate candidate);
    // Calls back with the bound task, then closes; `self` may be gone by then.
    static void resolve(QPointer<PartyMatchSheet> self, const ResolvedCallback &onResolved, const DeliveryTask &task);
    void finishAction(std::optional<QString> message);
    std::optional<DeliveryTask> task() const;
    void scheduleRefresh();
    void refresh();
    void rebuildCandidates(const QList<CaseCandidate> &candidates);
    QWidget *makeHeader();
    QWidget *makePartyInputSection();
    QWidget *makeCandidateRow(const CaseCandidate &candidate);
    QWidget *makeMessageBanner();
    QWidget *makeFooter();

    QPointer<DeliveryStore> m_store;
    QUuid m_taskID;
    ResolvedCallback m_onResolved;
    bool m_isWorking = false;
    std::optional<QString> m_message;
    bool m_refreshScheduled = false;
    bool m_hasShownCandidates = false;
    QList<CaseCandidate> m_shownCandidates;

    // The sheet's sizes are fixed points: it lays out with the scales of 1.
    LayoutMetricsSource *m_fixedMetrics;
    AppLabel *m_subtitle = nullptr;
    QLineEdit *m_partyField = nullptr;
    AppButton *m_matchButton = nullptr;
    ButtonProgress *m_matchProgress = nullptr;
    QWidget *m_candidateSection = nullptr;
    AppLabel *m_candidateCount = nullptr;
    QVBoxLayout *m_candidateRows = nullptr;
    QList<AppButton *> m_selectButtons;
    QWidget *m_messageBanner = nullptr;
    AppLabel *m_messageText = nullptr;
    // Owns the coroutines this view starts.
    TaskScope m_tasks;
};
