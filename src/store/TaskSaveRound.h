#pragma once

#include "model/DeliveryTask.h"

#include <QFuture>
#include <QList>
#include <QPromise>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// One write of the task file and everyone waiting for it: the saves asked for while the write before it
// ran. Its future finishes once the write is durable or has failed; a round dropped unwritten (its store
// gone) finishes it cancelled.
struct TaskSaveRound {
    TaskSaveRound() { m_done.start(); }

    // The changes that are published only once written, in the order they were asked for.
    QList<std::function<void(QList<DeliveryTask> &)>> unpublishedChanges {};
    // A round nobody awaits reports its own failure, as a plain save of the list does.
    bool reportsFailure = false;
    // Shared with the waiters, who hold only this and the future: the round itself goes with its writer,
    // so a round whose store went finishes its future cancelled.
    std::shared_ptr<std::optional<QString>> failure = std::make_shared<std::optional<QString>>();

    QFuture<void> written() { return m_done.future(); }
    void finish() { m_done.finish(); }

private:
    QPromise<void> m_done;
};
