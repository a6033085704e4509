#pragma once

#include "model/CaseArchiveSummary.h"

#include <QString>

// The per-task state of an archive or a corrective re-archive, held in memory only; a task without
// an entry is idle. Only the payload of the current case is set.
struct CaseArchiveState {
    enum class Kind { succeeded, failed, idle, working };

    Kind kind = Kind::idle;
    CaseArchiveSummary summary {}; // succeeded
    QString detail {};             // failed: the message the user sees
    bool retryable = false;        // failed: whether the user may simply try again

    bool operator==(const CaseArchiveState &) const = default;

    static CaseArchiveState succeeded(CaseArchiveSummary summary)
    {
        return {.kind = Kind::succeeded, .summary = std::move(summary)};
    }
    static CaseArchiveState failed(QString detail, bool retryable)
    {
        return {.kind = Kind::failed, .detail = std::move(detail), .retryable = retryable};
    }
    static CaseArchiveState idle() { return {}; }
    static CaseArchiveState working() { return {.kind = Kind::working}; }
};
