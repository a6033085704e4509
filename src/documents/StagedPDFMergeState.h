#pragma once

#include "documents/StagedPDFMergeResult.h"

#include <QString>

// The per-task state of a merge, held in memory only; a task without an entry is idle. Only the
// payload of the current case is set.
struct StagedPDFMergeState {
    enum class Kind { succeeded, failed, idle, working };

    Kind kind = Kind::idle;
    StagedPDFMergeResult result {}; // succeeded
    QString detail {};              // failed

    bool operator==(const StagedPDFMergeState &) const = default;

    static StagedPDFMergeState succeeded(StagedPDFMergeResult result)
    {
        return {.kind = Kind::succeeded, .result = std::move(result)};
    }
    static StagedPDFMergeState failed(QString detail) { return {.kind = Kind::failed, .detail = std::move(detail)}; }
    static StagedPDFMergeState idle() { return {}; }
    static StagedPDFMergeState working() { return {.kind = Kind::working}; }
};
