#pragma once

#include "model/IgnoredMessageDocumentRescanSummary.h"

#include <QString>

// The state of a rescan of ignored tasks for message documents. The store starts it idle and no
// operation changes it. Only the payload of the current case is set.
struct IgnoredMessageDocumentRescanState {
    enum class Kind { idle, scanning, succeeded, failed };

    Kind kind = Kind::idle;
    int inspectedTaskCount = 0;                  // scanning
    IgnoredMessageDocumentRescanSummary summary {}; // succeeded
    QString detail {};                           // failed

    bool operator==(const IgnoredMessageDocumentRescanState &) const = default;

    static IgnoredMessageDocumentRescanState idle() { return {}; }
    static IgnoredMessageDocumentRescanState scanning(int inspectedTaskCount)
    {
        return {.kind = Kind::scanning, .inspectedTaskCount = inspectedTaskCount};
    }
    static IgnoredMessageDocumentRescanState succeeded(IgnoredMessageDocumentRescanSummary summary)
    {
        return {.kind = Kind::succeeded, .summary = std::move(summary)};
    }
    static IgnoredMessageDocumentRescanState failed(QString detail)
    {
        return {.kind = Kind::failed, .detail = std::move(detail)};
    }
};
