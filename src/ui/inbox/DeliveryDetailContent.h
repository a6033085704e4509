#pragma once

#include "model/CaseArchiveState.h"
#include "model/DeliveryTask.h"
#include "ui/design/ResponsiveLayoutMetrics.h"

#include <QString>

#include <optional>

// The detail view's frame: which arrangement the sections take, the re-archive confirmation and the
// follow-up once the party-match sheet bound a task. Pure.

enum class DetailArrangement { singleColumn, initiallyIgnored, twoColumns };
DetailArrangement detailArrangement(const DeliveryTask &task, Breakpoint breakpoint);

// The confirmation's text, built from the task as the view holds it and the chosen folder.
QString rearchiveConfirmationMessage(const DeliveryTask &task, const std::optional<QString> &folderPath);

enum class PartyMatchFollowUp { archive, download, none };
struct PartyMatchOutcome {
    PartyMatchFollowUp followUp = PartyMatchFollowUp::none;
    QString message {};

    bool operator==(const PartyMatchOutcome &) const = default;
};
// Archive a downloaded task, else download when the store allows it; the sentence says which started.
PartyMatchOutcome partyMatchOutcome(DeliveryTaskStatus resolvedStatus, bool canDownload);

// The corrective re-archive's sentence from the re-archive state once the run ended; nothing while it
// is idle or working. `folderPath` is the confirmed folder.
std::optional<QString> rearchiveOutcomeMessage(const CaseArchiveState &state, const QString &folderPath);
