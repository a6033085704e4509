#pragma once

#include "model/PastedMessageImportResult.h"
#include "ui/review/PastedMessageImportRules.h"
#include "platform/core/TaskScope.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

class DeliveryStore;
class LayoutMetricsSource;
class QDateTimeEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// The sheet into which the user pastes a "12368" court message. Without `repairingTaskID` the text
// becomes a new task (import mode); with it, the text supplements that review task's message and no
// second task is made (supplement mode). While the user types it previews what the parser recognises.
//
// Usage, from a screen:
//     auto *sheet = new PastedMessageImportView(store, std::nullopt, onImported, this);
//     sheet->open();
// The sheet is window-modal and deletes itself when it closes. After a successful import it calls
// `onImported` exactly once with the store's result and then closes itself; a failure is shown inside
// the sheet and `onImported` is not called. The callback may delete the presenting screen (and with it
// the sheet): the sheet touches nothing of itself after the callback unless it still exists.
// While an import runs, Escape, the window's close button and every control of the sheet do nothing.
class PastedMessageImportView final : public QDialog
{
    Q_OBJECT

public:
    using ImportedCallback = std::function<void(const PastedMessageImportResult &)>;

    PastedMessageImportView(DeliveryStore &store, std::optional<QUuid> repairingTaskID, ImportedCallback onImported,
                            QWidget *parent = nullptr);

    bool isImporting() const { return m_isImporting; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }

    // The pasteboard's plain text replaces the editor's, or the error line says there is none.
    void pasteFromClipboard();
    // The primary button's action.
    void startImport();

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QCoro::Task<> runImport(QString text, QDateTime receivedAt);
    PastedMessageImportRules::Mode mode() const;
    std::optional<DeliveryTask> repairingTask() const;
    void refresh();
    void scheduleRefresh();
    void applyStyle();
    QWidget *makeHeader();
    QWidget *makeMessageSection();
    QWidget *makeRecognitionSection();
    QWidget *makePrivacyNote();
    QWidget *makeFooter();

    QPointer<DeliveryStore> m_store;
    std::optional<QUuid> m_repairingTaskID;
    ImportedCallback m_onImported;
    bool m_isImporting = false;
    std::optional<QString> m_errorMessage;
    bool m_refreshScheduled = false;

    LayoutMetricsSource *m_fixedMetrics; // the sheet's sizes are fixed: scales of 1
    QPushButton *m_clipboardButton = nullptr;
    QDateTimeEdit *m_receivedAtPicker = nullptr;
    QPlainTextEdit *m_editor = nullptr;
    QList<QLabel *> m_columnValues;
    QWidget *m_errorLine = nullptr;
    QLabel *m_errorText = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_primaryButton = nullptr;
    QWidget *m_primaryBusy = nullptr;
    // Owns the coroutines this view starts.
    TaskScope m_tasks;
};
