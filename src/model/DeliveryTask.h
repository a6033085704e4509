#pragma once

#include "model/JsonPath.h"
#include "model/JsonTree.h"
#include "model/JsonValue.h"
#include "model/JsonWriter.h"
#include "model/AuditEvent.h"
#include "model/CaseArchiveDirectoryRecord.h"
#include "model/CaseArchiveFailureCategory.h"
#include "model/CaseMatchBasis.h"
#include "model/CourtSummonsInformation.h"
#include "model/DecodingError.h"
#include "model/DeliveryDocument.h"
#include "model/DeliveryTaskSource.h"
#include "model/DeliveryTaskStatus.h"
#include "model/HearingCalendarRecord.h"
#include "model/RawValue.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

// One court delivery (one message, a long message joined from parts, or a pasted text) and
// everything done for it. Fields in their stored order; the JSON keys are the field names.
struct DeliveryTask {
    QUuid id {};
    qint64 messageID = 0; // the Messages row ID (of the primary part); negative for pasted text
    QDateTime receivedAt {};
    QString sender {};
    std::optional<QString> courtName {};
    std::optional<QString> caseNumber {};
    std::optional<QStringList> partyNames {};
    std::optional<QString> originalURL {}; // the delivery link; never audited
    std::optional<QString> sourceMessageBody {};
    std::optional<QString> messageBody {}; // kept for a body-only notice
    std::optional<QString> messageDocumentTitle {};
    std::optional<QDateTime> messageDocumentRescanDetectedAt {};
    std::optional<QDateTime> finalIgnoredAt {};
    std::optional<QList<qint64>> multipartMessageIDs {};
    std::optional<qint64> mergedIntoMessageID {};
    DeliveryTaskStatus status = DeliveryTaskStatus::pendingReview;
    std::optional<QString> matchedCasePath {};
    std::optional<QByteArray> archiveDirectoryBookmarkData {};
    std::optional<CaseMatchBasis> matchBasis {};
    std::optional<QStringList> matchedPartyNames {};
    std::optional<QString> reviewReason {};
    QList<DeliveryDocument> documents {};
    std::optional<QList<DeliveryDocument>> archiveSourceDocuments {};
    std::optional<QList<DeliveryDocument>> filedDocuments {};
    std::optional<QList<CaseArchiveDirectoryRecord>> archiveDirectoryRecords {};
    QString auditNote {};
    bool manualReviewLocked = false;
    std::optional<bool> archiveFailureRetryable {};
    std::optional<CaseArchiveFailureCategory> archiveFailureCategory {};
    std::optional<bool> archiveAuditComplete {};
    std::optional<QList<AuditEvent>> pendingArchiveAuditEvents {};
    std::optional<DeliveryTaskSource> source {};
    std::optional<QList<CourtSummonsInformation>> summons {};
    std::optional<QList<HearingCalendarRecord>> hearingCalendarRecords {};
    // How the last download ended when it failed for good, so a restart shows that failure as it was;
    // absent after a success, and after a download that was only cut short.
    std::optional<QString> downloadFailureDetail {};
    std::optional<bool> downloadFailureRetryable {};

    bool operator==(const DeliveryTask &) const = default;

    // A title that is present and not blank.
    bool hasMessageDocumentTitle() const;
    // Something to download or render: a delivery link, or else a title and a message body.
    bool hasDocumentSource() const;
    bool isPreliminarilyIgnored() const;
    bool isFinallyIgnored() const;
    // The positive Messages row IDs that make up the task, without repeats, ascending.
    QList<qint64> sourceMessageIDs() const;

    void writeJson(JsonWriter &writer) const;
    // Throws DecodingError naming the coding path; legacy status texts read as pendingReview.
    static DeliveryTask fromJson(const JsonValue &value, const JsonPath &codingPath = {});

    // The task file's form: a JSON array, indented, keys sorted.
    static QByteArray encodeList(const QList<DeliveryTask> &tasks);
    // The same bytes in pieces, in order, each handed to `take` as soon as it is written.
    static void encodeList(const QList<DeliveryTask> &tasks, const std::function<void(const QByteArray &)> &take);
    // Throws DecodingError; one bad record fails the whole list.
    static QList<DeliveryTask> decodeList(const QByteArray &bytes);
    // The same for a list read a piece at a time, as the task file is at start-up.
    static QList<DeliveryTask> decodeList(const JsonTree::ReadAt &readAt);
};
