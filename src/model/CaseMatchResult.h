#pragma once

#include "model/CaseCandidate.h"

#include <QList>
#include <QString>

// The outcome of matching one task against the indexed folders. Only the payload of the case is set.
struct CaseMatchResult {
    enum class Kind { unique, none, ambiguous };

    Kind kind = Kind::none;
    CaseCandidate candidate {};         // unique: the one folder that qualifies
    QString reason {};                  // none: a Chinese sentence shown to the user
    QList<CaseCandidate> candidates {}; // ambiguous: the folders no single one of which could be chosen

    bool operator==(const CaseMatchResult &) const = default;

    static CaseMatchResult unique(CaseCandidate candidate)
    {
        return {.kind = Kind::unique, .candidate = std::move(candidate)};
    }
    static CaseMatchResult none(QString reason) { return {.kind = Kind::none, .reason = std::move(reason)}; }
    static CaseMatchResult ambiguous(QList<CaseCandidate> candidates)
    {
        return {.kind = Kind::ambiguous, .candidates = std::move(candidates)};
    }
};
