#pragma once

#include "model/DeliverySyncSummary.h"

#include <QDateTime>
#include <QString>

// The state of the message synchronisation; `failed` also carries failures to save or load the
// task list. Only the payload of the current case is set.
struct DeliverySyncState {
    enum class Kind { idle, syncing, succeeded, failed };

    Kind kind = Kind::idle;
    DeliverySyncSummary summary {}; // succeeded
    QDateTime completedAt {};       // succeeded
    QString detail {};              // failed: the Chinese message shown

    bool operator==(const DeliverySyncState &) const = default;

    static DeliverySyncState idle() { return {}; }
    static DeliverySyncState syncing() { return {.kind = Kind::syncing}; }
    static DeliverySyncState succeeded(DeliverySyncSummary summary, QDateTime completedAt)
    {
        return {.kind = Kind::succeeded, .summary = std::move(summary), .completedAt = std::move(completedAt)};
    }
    static DeliverySyncState failed(QString detail) { return {.kind = Kind::failed, .detail = std::move(detail)}; }
};
