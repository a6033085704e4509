#pragma once

#include "model/CourtDownloadSummary.h"

#include <QString>

// The per-task state of a download, held in memory only; a task without an entry is idle.
// Only the payload of the current case is set, so equality compares case and payload.
struct CourtDownloadState {
    enum class Kind { succeeded, failed, idle, working };

    Kind kind = Kind::idle;
    CourtDownloadSummary summary {}; // succeeded
    QString detail {};               // failed: the message the user sees
    bool retryable = false;          // failed: whether the download is offered again

    bool operator==(const CourtDownloadState &) const = default;

    static CourtDownloadState succeeded(CourtDownloadSummary summary)
    {
        return {.kind = Kind::succeeded, .summary = std::move(summary)};
    }
    static CourtDownloadState failed(QString detail, bool retryable)
    {
        return {.kind = Kind::failed, .detail = std::move(detail), .retryable = retryable};
    }
    static CourtDownloadState idle() { return {}; }
    static CourtDownloadState working() { return {.kind = Kind::working}; }
};
