#pragma once

#include "intake/CourtMultipartMessageAssembly.h"
#include "model/DeliveryTask.h"
#include "model/RawMessageRecord.h"

#include <QList>
#include <QString>

#include <optional>

// Joins a long court message that arrived as several rows: consecutive row IDs from the court,
// seconds apart, where a later part may repeat the 【court】 prefix and the last words of the part
// before. Stateless; a refusal is an absent result.
class CourtMultipartMessageJoiner
{
public:
    // The Messages row IDs to read for the task, ascending: the rows joined before, or the unlinked
    // court rows around it that arrived in one burst; at least the task's own row.
    static QList<qint64> multipartMessageIDs(const DeliveryTask &task, const QList<DeliveryTask> &tasks);
    // The joined message when the rows read for the opened task form one long message.
    static std::optional<CourtMultipartMessageAssembly> assemble(qint64 openedMessageID,
                                                                 const QList<RawMessageRecord> &records);

    // The comparison key of a court name or case number; nothing when it is empty.
    static std::optional<QString> normalizedKey(const std::optional<QString> &text);
    // Drops the leading 【court】 prefixes a continuation repeats; without a court name, any 【…法院】.
    static QString stripCourtPrefix(const QString &text, const std::optional<QString> &courtName);
    // Puts two parts together, dropping the longest repeated passage (up to 80 characters) where
    // the first ends and the second begins.
    static QString joinWithOverlap(const QString &first, const QString &second);
};
