#pragma once

#include "model/CourtDownloadState.h"
#include "model/DeliveryTask.h"
#include "ui/design/AppPalette.h"

#include <QDateTime>
#include <QString>

#include <optional>

// What one inbox row reads of its task; the list keeps one per row and compares them to find the rows
// that changed.
struct InboxTaskRowInput {
    QUuid id {};
    std::optional<QString> caseNumber {};
    std::optional<QString> courtName {};
    DeliveryTaskStatus status = DeliveryTaskStatus::pendingReview;
    bool isFinallyIgnored = false;
    bool downloadFailedForGood = false; // the detail shows the failure and offers no download
    qint64 receivedAtMSecs = 0; // since the epoch: cheap to copy and compare for 10 000 rows

    bool operator==(const InboxTaskRowInput &) const = default;

    static InboxTaskRowInput of(const DeliveryTask &task, const CourtDownloadState &download = {});
};

// What one inbox row shows. Pure.
struct InboxTaskRowContent {
    QString caseNumber {};
    QString courtName {};
    DeliveryTaskStatus status = DeliveryTaskStatus::pendingReview;
    AppPalette::Token tint = AppPalette::caution;
    QString tileSymbol {};
    QString statusText {};
    QString receivedText {};

    bool operator==(const InboxTaskRowContent &) const = default;
};

InboxTaskRowContent inboxTaskRowContent(const InboxTaskRowInput &task);
// Month (abbreviated), day, hour and minute in the user's locale and time zone: "12月16日 下午1:05".
QString inboxRowReceivedText(const QDateTime &receivedAt);
