// Feeds arbitrary bytes to the court message parser: as a stored attributed body, as plain text (UTF-8
// and raw UTF-16, so unpaired surrogates reach the patterns), as a link to normalise, and as the
// parts of a long message to join.

#include "intake/CourtMessageParser.h"
#include "intake/CourtMultipartMessageJoiner.h"
#include "intake/TextDeliveryClassifier.h"
#include "model/CaseNumberExtraction.h"
#include "matching/PartyNameExtraction.h"
#include "platform/core/TextRules.h"

#include <QTimeZone>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void parseText(const QString &text, const QByteArray &bytes)
{
    const QDateTime receivedAt = QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc());
    const std::optional<ParsedCourtMessage> parsed =
        CourtMessageParser::parse(1, receivedAt, QStringLiteral("12368"), text, bytes);
    if (parsed) {
        check(!parsed->body.isEmpty());
        check(parsed->sender == QStringLiteral("12368"));
        // A normalised body is trimmed and its white space collapsed to blanks.
        check(TextRules::trimmed(parsed->body) == parsed->body);
        check(!parsed->body.contains(QLatin1Char('\n')) && !parsed->body.contains(QLatin1Char('\t')));
        if (parsed->originalURL)
            check(CourtMessageParser::normalizedDeliveryLink(parsed->originalURL) == parsed->originalURL);
        TextDeliveryClassifier::documentTitle(parsed->body);
    }
    CourtMessageParser::normalizedDeliveryLink(text);
    CaseNumberExtraction::caseNumbers(text);
    PartyNameExtraction::partyNamesFromCaseFolderName(text);
    PartyNameExtraction::normalizedPartyNames({text});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    const CourtMessageParser::DecodedAttributedBody decoded = CourtMessageParser::decodeAttributedBody(bytes);
    if (decoded.link)
        check(!decoded.link->isEmpty());
    const std::optional<ParsedCourtMessage> fromStored = CourtMessageParser::parse(
        2, QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc()), QStringLiteral("+86 12368"), std::nullopt, bytes);
    if (fromStored)
        check(!fromStored->body.isEmpty());

    parseText(QString::fromUtf8(bytes), bytes);
    parseText(QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2), QByteArray());

    // Bytes 0x1E separate the parts of a long message.
    QList<RawMessageRecord> parts;
    const QList<QByteArray> pieces = bytes.split('\x1e');
    for (qsizetype index = 0; index < pieces.size() && index < 8; ++index) {
        parts.append(RawMessageRecord {.messageID = 10 + index,
                                       .receivedAt = QDateTime::fromSecsSinceEpoch(index, QTimeZone::utc()),
                                       .sender = QStringLiteral("12368"),
                                       .text = QString::fromUtf8(pieces[index])});
    }
    if (const std::optional<CourtMultipartMessageAssembly> assembly = CourtMultipartMessageJoiner::assemble(10, parts))
        check(assembly->messageIDs.size() >= 2 && assembly->caseNumber.has_value());
    return 0;
}
