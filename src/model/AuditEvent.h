#pragma once

#include "model/JsonPath.h"
#include "model/JsonValue.h"
#include "model/JsonWriter.h"
#include "model/AuditEventKind.h"
#include "model/AuditOutcome.h"
#include "model/CaseArchiveOperation.h"
#include "model/CaseMatchBasis.h"

#include <QDateTime>
#include <QUuid>

#include <optional>

// One step the system took, with minimal fields only: never a message body or a delivery link.
struct AuditEvent {
    QUuid id {}; // the key for de-duplication
    QDateTime occurredAt {};
    AuditEventKind kind = AuditEventKind::messagesConnectionChecked;
    AuditOutcome outcome = AuditOutcome::succeeded;
    std::optional<QUuid> taskID {};
    std::optional<qint64> messageRowID {};
    std::optional<QString> caseNumber {};
    std::optional<QString> documentName {};
    std::optional<int> matchCount {};
    std::optional<CaseMatchBasis> matchBasis {};
    std::optional<CaseArchiveOperation> archiveOperation {};

    bool operator==(const AuditEvent &) const = default;

    void writeJson(JsonWriter &writer) const;
    // Throws DecodingError.
    static AuditEvent fromJson(const JsonValue &value, const JsonPath &codingPath = {});
    // One line of the audit log: compact, keys sorted, without the line feed.
    QByteArray encodeLine() const;
    // Throws DecodingError for anything but one valid event object.
    static AuditEvent decodeLine(const QByteArray &line);
};
