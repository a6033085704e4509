#pragma once

#include "ui/inbox/DetailActionBarRules.h"
#include "ui/inbox/DetailActionRules.h"
#include "ui/review/FolderChoicePanel.h"
#include "platform/core/TaskScope.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>

class DeliveryDetailView;
class DeliveryStore;

// What the delivery detail's action bar does when pressed, and the re-authorisation prompt the
// archive-folder section starts. Each action works on the task the view shows when it is pressed and
// reports its outcome sentence for that task's id, so it never appears under another task. After
// every store call, folder panel or confirmation it goes on only while the view and the task are
// still there. The folder panels come from `chooseFolder`, so tests can answer them.
class DetailActions final : public QObject
{
    Q_OBJECT

public:
    DetailActions(DeliveryDetailView &view, FolderChooser chooseFolder, QObject *parent = nullptr);

    // The bar's inputs for the task the view shows.
    DetailActionBarRules::Input input() const;
    static DetailActionBarRules::Input inputFor(const DeliveryStore &store, const DeliveryTask &task,
                                                const std::optional<QString> &archiveActionMessage);

    void perform(DetailActionBarRules::Action action);

    void finalIgnore(bool manual);
    void moveTaskToManualReview();
    void download();
    void retryArchiveAudit();
    void showCaseCandidates();
    void archiveAction();
    void chooseCaseRoot();
    void choosePerCaseDirectory(bool forMessagePDF);
    void makeArchivePDF();
    void chooseRearchiveDirectory();
    void reauthorizeArchiveDirectory(const DeliveryTask &task);

private:
    QCoro::Task<> runFinalIgnore(QUuid taskID, QString success);
    QCoro::Task<> runPerCaseDirectory(DeliveryTask snapshot, QString folder, bool forMessagePDF);
    QCoro::Task<> runMessagePDF(QUuid taskID, bool afterFolderChoice);
    QCoro::Task<> runReauthorization(QUuid taskID, QString folder);
    // The panel's answer reaches `then` only when it was confirmed and the view and the task remain.
    void askForFolder(DetailActionRules::FolderPanel panel, const DeliveryTask &task,
                      std::function<void(QString folder)> then);
    bool isStillShown(const QUuid &taskID) const;
    void report(const QUuid &taskID, std::optional<QString> message);

    QPointer<DeliveryDetailView> m_view;
    QPointer<DeliveryStore> m_store;
    FolderChooser m_chooseFolder;
    // Owns the coroutines this view starts.
    TaskScope m_tasks;
};
