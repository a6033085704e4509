#pragma once

#include "model/CourtHosts.h"
#include "model/ParsedCourtMessage.h"
#include "model/RawMessageRecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QRegularExpression>
#include <QString>

#include <optional>

// Turns one court text message into a ParsedCourtMessage. Stateless and without input or output; a
// message that cannot be used gives no result, nothing is thrown. A stored attributed body is never
// unarchived: its bytes are scanned for readable text and for the first web link.
class CourtMessageParser
{
public:
    struct DecodedAttributedBody {
        QString body {};
        std::optional<QString> link {};

        bool operator==(const DecodedAttributedBody &) const = default;
    };

    // Nothing when the sender is not the court's "12368" or no body can be read.
    static std::optional<ParsedCourtMessage> parse(qint64 messageID, const QDateTime &receivedAt, const QString &sender,
                                                   const std::optional<QString> &text,
                                                   const std::optional<QByteArray> &attributedBody,
                                                   const CourtHosts &hosts = {});
    static std::optional<ParsedCourtMessage> parse(const RawMessageRecord &record, const CourtHosts &hosts = {});

    // Control and format characters become blanks, white space collapses, archive words and a
    // repeated 【court】 prefix at the start go.
    static QString normalizeBody(const QString &text);
    // Whether a plain text can serve as a court message's body: no archive residue, and a court, a
    // case number, a link or a Chinese character in it.
    static bool isReadableCourtText(const QString &text);
    static DecodedAttributedBody decodeAttributedBody(const QByteArray &bytes, const CourtHosts &hosts = {});
    // The canonical delivery link when the text holds one; otherwise the text cut at archive residue.
    static std::optional<QString> normalizedDeliveryLink(const std::optional<QString> &link,
                                                         const CourtHosts &hosts = {});

    // The parser's own case-number pattern; unlike case-number extraction it lets "/" stand inside.
    static const QRegularExpression &caseNumberPattern();
};
