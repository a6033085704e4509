#pragma once

#include "model/CourtDownloadState.h"
#include "model/DeliveryTask.h"
#include "ui/inbox/DetailActionBarRules.h"

#include <QString>

#include <optional>

// What the delivery detail's actions decide and say, without widgets: the folder panels' texts, where
// the archive button leads, and the outcome sentence each action leaves in the detail's message line.
namespace DetailActionRules {

enum class FolderPanel { caseRoot, perCaseDirectory, rearchiveDirectory, reauthorization };

struct FolderPanelTexts {
    QString title {};
    QString prompt {}; // the confirm button
    QString message {};

    bool operator==(const FolderPanelTexts &) const = default;
};

// `recordedPath` is used only by the re-authorisation panel, whose message names the recorded folder.
FolderPanelTexts folderPanelTexts(FolderPanel panel, const QString &recordedPath = {});

// Where the archive button of a downloaded task leads.
struct ArchiveStep {
    enum class Kind { moveToManualReview, choosePerCaseDirectory, chooseCaseRoot, archive };

    Kind kind = Kind::archive;
    QString manualReviewReason {}; // moveToManualReview only

    bool operator==(const ArchiveStep &) const = default;
};

ArchiveStep archiveStep(const DetailActionBarRules::Input &input);

QString moveToManualReviewReason();
QString finalIgnoreSuccess();
QString manualFinalIgnoreSuccess();
QString perCaseDirectoryChosenForMessagePDF();

// The sentence of a message PDF made after choosing the case's folder: "长短信" only for a joined message.
QString messagePDFAfterFolderSuccess(const std::optional<DeliveryTask> &task);
QString messagePDFSuccess();

// The message-PDF outcome, read after the operation ended. `taskAfter` is the task as the store now
// holds it; `downloadStateChanged` says whether this run wrote the download state, so an older failure
// is never reported as its result. Nothing means the message stays as it is.
std::optional<QString> messagePDFOutcome(const std::optional<DeliveryTask> &taskAfter,
                                         const CourtDownloadState &downloadState, bool downloadStateChanged,
                                         const QString &successSentence);

// The re-authorisation's sentence, `folderName` the last component of the folder it opened.
QString reauthorizationSuccess(const QString &folderName);

} // namespace DetailActionRules
