#pragma once

#include "model/CaseArchiveState.h"
#include "model/CourtDownloadState.h"
#include "model/DeliveryTask.h"
#include "model/MessageBodyLoadState.h"

#include <QList>
#include <QString>

#include <optional>

// The delivery detail's action bar, without widgets: which buttons fit the task's state, with their
// titles, symbols, help texts and enabled states, and the four predicates the actions share. Sizes are
// design sizes (N×t for fonts, N×s for frames); the widget scales them.
namespace DetailActionBarRules {

// Everything the bar reads, copied out of the view and the store.
struct Input {
    DeliveryTask task {};
    std::optional<QString> archiveActionMessage {};
    // Published store state.
    bool isArchiveActive = false;
    bool isDownloadActive = false;
    bool isProcessing = false;
    bool isSyncing = false;
    bool isCaseDirectoryChecking = false; // the case root is being indexed again
    bool caseDirectoryAccessEnabled = false;
    // The task's operation states.
    CourtDownloadState downloadState {};
    CaseArchiveState archiveState {};
    CaseArchiveState rearchiveState {};
    MessageBodyLoadState::Kind messageBodyState = MessageBodyLoadState::Kind::idle;
    // The store's queries for the task.
    bool canDownload = false;
    bool canArchive = false;
    bool hasAuthorizedUniqueArchiveDirectory = false;
    qsizetype caseCandidateCount = 0;
    bool isMessagePDFEligible = false;
    bool canRetryArchiveAudit = false;
    bool canRearchive = false;
};

// Predicates shared with the actions.
bool isStoreBusy(const Input &input);
bool requiresManualReview(const DeliveryTask &task);
bool perCaseDirectoryFailedTargetSafety(const DeliveryTask &task);
bool needsCaseRootSelection(const Input &input);

enum class Group { preliminarilyIgnored, finallyIgnored, archived, downloaded, notDownloaded };

Group group(const DeliveryTask &task);

// What a button does when pressed; each is carried out by the view's actions.
enum class Action {
    manualFinalIgnore,
    choosePerCaseDirectory,
    makeArchivePDF,
    retryArchiveAudit,
    chooseRearchiveDirectory,
    finalIgnore,
    showCaseCandidates,
    archive,
    moveToManualReview,
    download,
};

enum class Tone { secondary, positive }; // the colour of a plain label

struct Item {
    enum class Kind { button, label };

    Kind kind = Kind::button;
    Action action = Action::download; // buttons only
    QString title {};
    QString symbol {}; // empty: text only
    bool prominent = false;
    int fontSize = 13;  // ×t
    int minWidth = 0;   // ×s; 0: none
    int minHeight = 36; // ×s
    bool enabled = true;
    QString help {};
    Tone tone = Tone::secondary; // labels only

    bool operator==(const Item &) const = default;
};

struct Content {
    std::optional<QString> message {};
    Group group = Group::notDownloaded;
    QList<Item> items {};

    bool operator==(const Content &) const = default;
};

Content content(const Input &input);
std::optional<QString> messageLine(const Input &input);

// The label functions of the archive and download buttons.
QString archiveButtonTitle(const Input &input);
QString archiveButtonIcon(const Input &input);
QString archiveButtonHelp(const Input &input);
bool archiveButtonEnabled(const Input &input);
QString downloadButtonTitle(const Input &input);

} // namespace DetailActionBarRules
