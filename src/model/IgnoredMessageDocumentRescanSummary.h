#pragma once

#include <QDateTime>

// The counts of a rescan of ignored tasks for message documents.
struct IgnoredMessageDocumentRescanSummary {
    int inspectedTaskCount = 0;
    int locatedMessageCount = 0;
    int detectedDocumentCount = 0;
    int missingMessageCount = 0;
    QDateTime completedAt {};

    bool operator==(const IgnoredMessageDocumentRescanSummary &) const = default;
};
