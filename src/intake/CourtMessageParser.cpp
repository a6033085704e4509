/*
 * Turns one stored message into a ParsedCourtMessage, or nothing when the sender is not 12368 or
 * no body remains. The plain text is used when it reads as court text. Otherwise the body is
 * recovered from the bytes of the attributed body, which are scanned for ASCII runs and UTF-8
 * characters rather than unpacked as an archive. Both routes pass through normalizeBody before
 * names, numbers and links are matched. A link comes from the body first and from the raw bytes
 * second, and is normalised last. Compiled patterns are kept per thread, so concurrent parses
 * share no mutable state.
 */
#include "CourtMessageParser.h"

#include "matching/PartyNameExtraction.h"
#include "platform/core/TextRules.h"

#include <array>

// \p{sc=Han} is the Han script alone: PCRE2's \p{Han} would also take 、。【】 and similar marks.

namespace {

// Compared with the sender after +86 and blanks are removed, and stored as the sender of every
// result.
const QString courtSender = QStringLiteral("12368");

// Words of the archive format that leak into scanned text; text and links are cut at the first.
const std::array<QLatin1String, 9> archiveMarkers {
    QLatin1String("WHttpURL"), QLatin1String("NSNumberNSValueNSData"), QLatin1String("NSNumberNSValue"),
    QLatin1String("NSNumberNSData"), QLatin1String("NSNumber"), QLatin1String("NSValue"), QLatin1String("NSData"),
    QLatin1String("Wversion"), QLatin1String("Ydd-result"),
};

// Class and key names of the archive; an ASCII run holding one is archive structure, not text.
const std::array<QLatin1String, 20> archiveNames {
    QLatin1String("NSMutableAttributedString"), QLatin1String("NSAttributedString"), QLatin1String("NSMutableString"),
    QLatin1String("NSDictionary"), QLatin1String("NSMutableData"), QLatin1String("NSKeyedArchiver"),
    QLatin1String("NSArray"), QLatin1String("NSObject"), QLatin1String("NS.string"), QLatin1String("NS.rangeval"),
    QLatin1String("DDScannerResult"), QLatin1String("__kIMMessagePartAttributeName"),
    QLatin1String("__kIMLinkAttributeName"), QLatin1String("__kIMDataDetectedAttributeName"),
    QLatin1String("streamtyped"), QLatin1String("bplist"), QLatin1String("X$version"), QLatin1String("X$objects"),
    QLatin1String("Y$archiver"), QLatin1String("T$top"),
};

// At least two Han characters must precede the suffix, so a bare 法院 is no court, while 人民法院
// matches because 人民 fills those two places.
const QRegularExpression &courtPattern()
{
    thread_local const QRegularExpression pattern =
        TextRules::unicodeRegex(QStringLiteral("\\p{sc=Han}{2,24}(?:人民法院|法院)"));
    return pattern;
}

const QRegularExpression &linkInTextPattern()
{
    thread_local const QRegularExpression pattern =
        TextRules::unicodeRegex(QStringLiteral("https?://[^\\s<>\"'，。；、【】（）]+"));
    return pattern;
}

// The host is escaped so that its dots match literally. The reference is to the thread's single
// cached pattern, which a later call with another host recompiles, so use it before calling again.
const QRegularExpression &canonicalLinkPattern(const QString &host)
{
    // An empty optional differs from every host, so the first call on a thread always compiles.
    thread_local std::optional<QString> compiledHost;
    thread_local QRegularExpression pattern;
    if (compiledHost != host) {
        compiledHost = host;
        pattern = TextRules::unicodeRegex(QStringLiteral("https://") + QRegularExpression::escape(host)
                                          + QStringLiteral("/zxfw/#/pagesAjkj/app/wssd/index\\?qdbh=[0-9A-Fa-f]{32}"
                                                           "&sdbh=[0-9A-Fa-f]{32}&sdsin=[0-9A-Fa-f]{32}"));
    }
    return pattern;
}

// The smallest position over all markers, not the first marker in the list: in 开庭NSValue…WHttpURL
// the result is 2, although WHttpURL is listed earlier. Markers that begin alike, such as NSNumber
// and NSNumberNSValue, tie harmlessly because only the position is returned.
std::optional<qsizetype> earliestArchiveMarker(const QString &text)
{
    std::optional<qsizetype> earliest;
    for (const QLatin1String &marker : archiveMarkers) {
        const qsizetype position = text.indexOf(marker);
        if (position >= 0 && (!earliest || position < *earliest))
            earliest = position;
    }
    return earliest;
}

bool containsArchiveMarker(const QString &text)
{
    return earliestArchiveMarker(text).has_value();
}

// A carriage return or a zero-width space counts here; tab and newline are left for the whitespace
// collapse in normalizeBody.
bool isControlOrFormat(char32_t scalar)
{
    const QChar::Category category = QChar::category(scalar);
    return (category == QChar::Other_Control || category == QChar::Other_Format) && scalar != U'\t' && scalar != U'\n';
}

// Replaces with a blank instead of deleting, so the text on either side of a control character
// does not run together.
QString replacingControlCharacters(const QString &text)
{
    // An unpaired surrogate becomes U+FFFD, so the patterns always see valid text.
    QString result;
    result.reserve(text.size());
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar unit = text[index];
        if (unit.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate()) {
            const QChar low = text[index + 1];
            // The low half has been consumed with the high one; without this step the loop would
            // meet it again as an unpaired surrogate.
            ++index;
            if (isControlOrFormat(QChar::surrogateToUcs4(unit, low))) {
                result.append(QLatin1Char(' '));
            } else {
                result.append(unit);
                result.append(low);
            }
        } else if (unit.isSurrogate()) {
            result.append(QChar(QChar::ReplacementCharacter));
        } else {
            result.append(isControlOrFormat(unit.unicode()) ? QChar(QLatin1Char(' ')) : unit);
        }
    }
    return result;
}

// Tests single UTF-16 units against the common block only, so a rarer character stored as a
// surrogate pair does not count.
bool containsHan(const QString &text)
{
    for (const QChar character : text) {
        if (character.unicode() >= 0x4E00 && character.unicode() <= 0x9FFF)
            return true;
    }
    return false;
}

// Decides whether an ASCII run found between other bytes is message text. Archive names are
// refused first, even inside a link. Links and digit runs then pass at any length, which keeps the
// 2024, 0105 and 1 of （2024）京0105民初1号. Anything else needs six characters or more.
bool isPlausibleFragment(const QString &fragment)
{
    thread_local const QRegularExpression digitsOnly = TextRules::unicodeRegex(QStringLiteral("^[\\d\\-()]+$"));
    for (const QLatin1String &name : archiveNames) {
        if (fragment.contains(name))
            return false;
    }
    if (fragment.startsWith(QLatin1String("http://")) || fragment.startsWith(QLatin1String("https://")))
        return true;
    if (digitsOnly.match(fragment).hasMatch())
        return true;
    return fragment.size() > 5;
}

// Holds whether char is signed or not: a byte from 0x80 up is either negative or above 0x7E.
bool isPrintableAscii(char byte)
{
    return byte >= 0x20 && byte <= 0x7E;
}

struct DecodedScalar {
    char32_t scalar = 0;
    int byteCount = 0;
};

// The scalar of the well-formed UTF-8 sequence at the position, if there is one.
std::optional<DecodedScalar> decodeScalar(const QByteArray &bytes, qsizetype position)
{
    // The position must lie inside the bytes. An ASCII byte matches no lead form below and gives
    // nothing, so callers that want ASCII handle it first.
    const auto lead = static_cast<unsigned char>(bytes[position]);
    int byteCount = 0;
    char32_t scalar = 0;
    // The least value that needs this many bytes. It rejects overlong forms: C0 AF would give
    // 0x2F, which is below 0x80.
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        byteCount = 2;
        scalar = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        byteCount = 3;
        scalar = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        byteCount = 4;
        scalar = lead & 0x07;
        smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (byteCount > bytes.size() - position)
        return std::nullopt;
    for (int offset = 1; offset < byteCount; ++offset) {
        const auto continuation = static_cast<unsigned char>(bytes[position + offset]);
        if ((continuation & 0xC0) != 0x80)
            return std::nullopt;
        // Each continuation byte adds six bits: E4 BA AC goes 0x4, 0x13A, 0x4EAC, which is 京.
        scalar = (scalar << 6) | (continuation & 0x3F);
    }
    if (scalar < smallest || scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF))
        return std::nullopt;
    return DecodedScalar {.scalar = scalar, .byteCount = byteCount};
}

// Punctuation, CJK symbols, the common Han block and full-width forms: what a court message's
// Chinese text is made of.
bool isAcceptedScalar(char32_t scalar)
{
    // Keep every range below U+10000: decodeAttributedBody narrows accepted scalars to one UTF-16
    // unit.
    return (scalar >= 0x2000 && scalar <= 0x206F) || (scalar >= 0x3000 && scalar <= 0x303F)
        || (scalar >= 0x4E00 && scalar <= 0x9FFF) || (scalar >= 0xFF00 && scalar <= 0xFFEF);
}

std::optional<DecodedScalar> acceptedScalar(const QByteArray &bytes, qsizetype position)
{
    const std::optional<DecodedScalar> decoded = decodeScalar(bytes, position);
    if (decoded && isAcceptedScalar(decoded->scalar))
        return decoded;
    return std::nullopt;
}

// Where the UTF-8 reading of bytes[from, to) last fails, or -1 when it is well-formed.
qsizetype lastMalformedPosition(const QByteArray &bytes, qsizetype from, qsizetype to)
{
    qsizetype lastMalformed = -1;
    qsizetype position = from;
    while (position < to) {
        if (static_cast<unsigned char>(bytes[position]) < 0x80) {
            ++position;
            continue;
        }
        // The window shares the bytes without copying and ends at `to`, so a sequence that runs
        // past the stretch counts as malformed instead of borrowing bytes from beyond it.
        const QByteArray window = QByteArray::fromRawData(bytes.constData(), to);
        const std::optional<DecodedScalar> decoded = decodeScalar(window, position);
        if (decoded) {
            position += decoded->byteCount;
        } else {
            lastMalformed = position;
            // Moves on by one byte only, so a valid sequence that starts right after the bad byte
            // is still recognised.
            ++position;
        }
    }
    return lastMalformed;
}

// Control bytes, 0x7F and 0x80 to 0x9F end a stretch; a blank does not.
bool extendsLink(char byte)
{
    const auto value = static_cast<unsigned char>(byte);
    return value >= 0x20 && (value <= 0x7E || value >= 0xA0);
}

std::optional<QString> linkInAttributedBody(const QByteArray &bytes, const CourtHosts &hosts)
{
    // The https pass covers all the bytes before http is tried, so a usable https link wins even
    // over an earlier http one.
    for (const char *needle : {"https://", "http://"}) {
        const QByteArray needleBytes(needle);
        // Every occurrence inside one stretch of link bytes ends where that stretch ends, and a
        // reading that starts at an ASCII byte is in step with any reading begun earlier, so one
        // pass over each stretch tells which occurrences read as UTF-8 (the scan stays linear).
        qsizetype stretchEnd = -1;
        qsizetype lastMalformed = -1;
        for (qsizetype start = bytes.indexOf(needleBytes); start >= 0;
             start = bytes.indexOf(needleBytes, start + needleBytes.size())) {
            if (start >= stretchEnd) {
                stretchEnd = start + needleBytes.size();
                while (stretchEnd < bytes.size() && extendsLink(bytes[stretchEnd]))
                    ++stretchEnd;
                lastMalformed = lastMalformedPosition(bytes, start, stretchEnd);
            }
            // A failure at or after the start spoils this occurrence, but one before it does not.
            // With the last failure at 40, an occurrence at 10 is skipped and one at 60 in the
            // same stretch is taken.
            if (lastMalformed >= start)
                continue;
            // The stretch may carry archive text behind the link, which the normalisation cuts
            // off.
            return CourtMessageParser::normalizedDeliveryLink(
                QString::fromUtf8(bytes.constData() + start, stretchEnd - start), hosts);
        }
    }
    return std::nullopt;
}

// Strips %, & and whitespace from both ends and leaves them inside, so "%a&b& " becomes "a&b".
// Text made only of such characters becomes empty.
QString trimmingLinkEnds(const QString &text)
{
    const QList<uint> scalars = text.toUcs4();
    const auto trimmable = [](uint scalar) { return scalar == '%' || scalar == '&' || TextRules::isWhitespaceOrNewline(scalar); };
    qsizetype first = 0;
    qsizetype last = scalars.size();
    while (first < last && trimmable(scalars[first]))
        ++first;
    while (last > first && trimmable(scalars[last - 1]))
        --last;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(scalars.constData()) + first, last - first);
}

std::optional<QString> firstMatch(const QRegularExpression &pattern, const QString &text)
{
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(0);
}

} // namespace

// The part between year and final digits may hold up to 20 characters but no whitespace, comma,
// full stop, semicolon or colon, so a match cannot run into the next clause. In
// （2024）京0105民初12345号 it takes 京0105民初1234 and leaves the 5 for the digits before 号.
const QRegularExpression &CourtMessageParser::caseNumberPattern()
{
    thread_local const QRegularExpression pattern =
        TextRules::unicodeRegex(QStringLiteral("[（(]\\d{4}[）)][^，。；：:\\s]{1,20}\\d{1,10}号"));
    return pattern;
}

std::optional<ParsedCourtMessage> CourtMessageParser::parse(qint64 messageID, const QDateTime &receivedAt,
                                                            const QString &sender, const std::optional<QString> &text,
                                                            const std::optional<QByteArray> &attributedBody,
                                                            const CourtHosts &hosts)
{
    // Hyphens stay: a handle written 12-368 is not the court sender.
    QString normalizedSender = sender;
    normalizedSender.remove(QStringLiteral("+86")).remove(QLatin1Char(' '));
    if (TextRules::trimmed(normalizedSender) != courtSender)
        return std::nullopt;

    // Stays unset when the plain text is used; the link lookup below relies on that to know
    // whether the bytes have already been searched.
    std::optional<DecodedAttributedBody> decoded;
    QString body;
    if (text && isReadableCourtText(*text)) {
        body = normalizeBody(*text);
    } else if (attributedBody) {
        decoded = decodeAttributedBody(*attributedBody, hosts);
        body = normalizeBody(decoded->body);
    }
    // Empty when neither source could be used or when decoding left nothing.
    if (body.isEmpty())
        return std::nullopt;

    std::optional<QString> link = firstMatch(linkInTextPattern(), body);
    // Reuses the link found while decoding, so the bytes are not scanned twice.
    if (!link && attributedBody)
        link = decoded ? decoded->link : linkInAttributedBody(*attributedBody, hosts);

    // The body keeps the link as it was found; only originalURL is normalised. A link taken from
    // the bytes has been normalised once already, and a second pass leaves it unchanged.
    return ParsedCourtMessage {
        .messageID = messageID,
        .receivedAt = receivedAt,
        .sender = courtSender,
        .body = body,
        .courtName = firstMatch(courtPattern(), body),
        .caseNumber = firstMatch(caseNumberPattern(), body),
        .partyNames = PartyNameExtraction::partyNamesFromNoticeText(body),
        .originalURL = normalizedDeliveryLink(link, hosts),
    };
}

std::optional<ParsedCourtMessage> CourtMessageParser::parse(const RawMessageRecord &record, const CourtHosts &hosts)
{
    return parse(record.messageID, record.receivedAt, record.sender, record.text, record.attributedBody, hosts);
}

QString CourtMessageParser::normalizeBody(const QString &text)
{
    thread_local const QRegularExpression collapse = TextRules::unicodeRegex(QStringLiteral("\\s+"));
    thread_local const QRegularExpression leadingArchiveWord = TextRules::unicodeRegex(QStringLiteral("^(?:NSString\\s*)+"));
    thread_local const QRegularExpression repeatedCourtPrefix =
        TextRules::unicodeRegex(QStringLiteral("^(【\\p{sc=Han}{2,24}(?:人民法院|法院)】)(?:\\s*\\1)+"));

    // Control characters must become blanks before whitespace is collapsed, or they would leave
    // double blanks behind.
    QString body = replacingControlCharacters(text);
    body.replace(collapse, QStringLiteral(" "));
    body.remove(leadingArchiveWord);
    // Runs after the archive word is gone because the pattern is anchored at the start:
    // NSString【甲乙法院】 【甲乙法院】通知 becomes 【甲乙法院】通知.
    body.replace(repeatedCourtPrefix, QStringLiteral("\\1"));
    return TextRules::trimmed(body);
}

// A marker makes the text unreadable even when it also names a court, which sends parse to the
// attributed body instead.
bool CourtMessageParser::isReadableCourtText(const QString &text)
{
    const QString trimmed = TextRules::trimmed(text);
    if (trimmed.isEmpty())
        return false;
    // Archive residue may be broken up by "%" escapes.
    if (containsArchiveMarker(QString(trimmed).remove(QLatin1Char('%'))))
        return false;
    // Of these three, only a link admits text without Chinese characters, since a court name
    // contains 法院 and a case number 号.
    if (courtPattern().match(trimmed).hasMatch() || caseNumberPattern().match(trimmed).hasMatch()
        || linkInTextPattern().match(trimmed).hasMatch())
        return true;
    return containsHan(trimmed);
}

CourtMessageParser::DecodedAttributedBody CourtMessageParser::decodeAttributedBody(const QByteArray &bytes,
                                                                                   const CourtHosts &hosts)
{
    // Taken from the raw bytes, before the scan below drops or joins anything.
    const std::optional<QString> link = linkInAttributedBody(bytes, hosts);

    QString joined;
    qsizetype position = 0;
    while (position < bytes.size()) {
        if (isPrintableAscii(bytes[position])) {
            qsizetype end = position;
            while (end < bytes.size() && isPrintableAscii(bytes[end]))
                ++end;
            const QString fragment = QString::fromLatin1(bytes.constData() + position, end - position);
            if (isPlausibleFragment(fragment))
                joined += fragment;
            // A refused run is skipped whole, so its tail is not judged again as a shorter
            // fragment.
            position = end;
            continue;
        }
        std::optional<DecodedScalar> decoded = acceptedScalar(bytes, position);
        if (!decoded) {
            // One byte is enough even after a well-formed character outside the accepted ranges:
            // its continuation bytes cannot start a sequence and are passed over in turn.
            ++position;
            continue;
        }
        while (decoded) {
            // Every accepted scalar lies in the Basic Multilingual Plane.
            joined.append(QChar(static_cast<char16_t>(decoded->scalar)));
            position += decoded->byteCount;
            // ASCII gives no scalar, so a digit after Chinese text ends this loop and is judged as
            // a fragment by the outer one.
            decoded = position < bytes.size() ? acceptedScalar(bytes, position) : std::nullopt;
        }
    }

    QString body = normalizeBody(joined);
    if (const std::optional<qsizetype> marker = earliestArchiveMarker(body))
        body.truncate(*marker);
    // Added after the cut, which may have removed the link along with the archive text. The blank
    // keeps it apart from the last word, so parse can find it in the body.
    if (link && !body.contains(*link))
        body += QLatin1Char(' ') + *link;
    return {.body = body, .link = link};
}

std::optional<QString> CourtMessageParser::normalizedDeliveryLink(const std::optional<QString> &link,
                                                                  const CourtHosts &hosts)
{
    if (!link)
        return std::nullopt;
    QString text = TextRules::trimmed(*link);
    if (text.isEmpty())
        return std::nullopt;
    // Searched before any cutting, so text on either side of a complete delivery link falls away
    // by itself. The steps below serve links of any other form.
    if (const std::optional<QString> canonical = firstMatch(canonicalLinkPattern(hosts.deliveryPageHost), text))
        return canonical;
    if (const std::optional<qsizetype> marker = earliestArchiveMarker(text))
        text.truncate(*marker);
    // Must follow the cut: in a link ending in a%&WHttpURL, the % and & only become the end once
    // the marker is gone.
    text = trimmingLinkEnds(text);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}
