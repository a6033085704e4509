/*
 * Finds the rows that may hold one long message, then checks from their contents whether they do.
 * multipartMessageIDs works on the task list and picks a burst of neighbouring row IDs; once those
 * rows have been read, assemble tests the raw records and their parsed fields again, since the
 * first choice rests on task data alone. It refuses at the first rule broken, builds the text part
 * by part through stripCourtPrefix and joinWithOverlap, and parses the whole once more.
 */
#include "CourtMultipartMessageJoiner.h"

#include "intake/CourtMessageParser.h"
#include "intake/TextDeliveryClassifier.h"
#include "platform/core/TextRules.h"

#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

// Measured between neighbouring parts, not over the whole message: six parts have five gaps and
// may span up to 150 seconds.
constexpr qint64 maximumPartGapMilliseconds = 30'000;
constexpr qsizetype minimumPartCount = 2;
constexpr qsizetype maximumPartCount = 6;
// Counted in user-perceived characters, because joinWithOverlap indexes lists of grapheme
// boundaries.
constexpr qsizetype maximumOverlap = 80;
constexpr int minimumJoinedLength = 160;

// A part ending in one of these ends the message; nothing may follow it.
const QString sentenceEnds = QStringLiteral("。！？!?；;：:】）》）");

// Lets "+86 12368" and "12368" count as one sender.
QString comparableSender(const QString &sender)
{
    return QString(sender).remove(QStringLiteral("+86")).remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
}

// An absent or empty value differs from nothing, so a part without a court or case number can
// stand beside one that has it.
bool keysDiffer(const std::optional<QString> &left, const std::optional<QString> &right)
{
    const std::optional<QString> leftKey = CourtMultipartMessageJoiner::normalizedKey(left);
    const std::optional<QString> rightKey = CourtMultipartMessageJoiner::normalizedKey(right);
    return leftKey && rightKey && *leftKey != *rightKey;
}

bool areCompatible(const ParsedCourtMessage &left, const ParsedCourtMessage &right)
{
    return !keysDiffer(left.courtName, right.courtName) && !keysDiffer(left.caseNumber, right.caseNumber);
}

bool areCompatible(const DeliveryTask &left, const DeliveryTask &right)
{
    return !keysDiffer(left.courtName, right.courtName) && !keysDiffer(left.caseNumber, right.caseNumber);
}

// The anchor must pass these rules too: a pasted task or one without a positive row ID drops out
// of the candidates and is returned alone.
bool canJoin(const DeliveryTask &task, const DeliveryTask &anchor)
{
    return task.messageID >= 1 && task.source != DeliveryTaskSource::pastedText && !task.originalURL
        && comparableSender(task.sender) == comparableSender(anchor.sender) && areCompatible(task, anchor);
}

// At most one court and one case number among the members, absent ones not counted.
bool isConsistentGroup(const QList<DeliveryTask> &members)
{
    // Neighbour checks alone would miss a conflict across a row: court A, no court, court B passes
    // pair by pair, yet holds two courts.
    QSet<QString> courts;
    QSet<QString> caseNumbers;
    for (const DeliveryTask &member : members) {
        if (const std::optional<QString> court = CourtMultipartMessageJoiner::normalizedKey(member.courtName))
            courts.insert(*court);
        if (const std::optional<QString> caseNumber = CourtMultipartMessageJoiner::normalizedKey(member.caseNumber))
            caseNumbers.insert(*caseNumber);
    }
    return courts.size() <= 1 && caseNumbers.size() <= 1;
}

bool areConsecutive(qint64 earlier, qint64 later)
{
    // The check against the largest value keeps earlier + 1 from overflowing, which is undefined
    // for signed integers.
    return earlier != std::numeric_limits<qint64>::max() && later == earlier + 1;
}

bool followsWithinGap(const QDateTime &earlier, const QDateTime &later)
{
    const qint64 gap = earlier.msecsTo(later);
    return gap >= 0 && gap <= maximumPartGapMilliseconds;
}

bool endsSentence(const QString &text)
{
    return !text.isEmpty() && sentenceEnds.contains(text.back());
}

// Offsets of the user-perceived character boundaries, 0 and the length included.
QList<qsizetype> graphemeBoundaries(const QString &text)
{
    QList<qsizetype> boundaries {0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // toNextBoundary gives -1 past the end, which stops the loop. An empty text keeps the single
    // boundary 0, so the list is one longer than the number of characters.
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary())
        boundaries.append(next);
    if (boundaries.back() != text.size())
        boundaries.append(text.size());
    return boundaries;
}

} // namespace

QList<qint64> CourtMultipartMessageJoiner::multipartMessageIDs(const DeliveryTask &task, const QList<DeliveryTask> &tasks)
{
    const QList<qint64> joinedBefore = task.sourceMessageIDs();
    if (joinedBefore.size() >= 2)
        return joinedBefore;
    const QList<qint64> alone {task.messageID};
    if (task.originalURL)
        return alone;

    QList<DeliveryTask> candidates;
    std::copy_if(tasks.cbegin(), tasks.cend(), std::back_inserter(candidates),
                 [&](const DeliveryTask &candidate) { return canJoin(candidate, task); });
    // follows compares neighbours in this list, so the list must be in row-ID order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const DeliveryTask &left, const DeliveryTask &right) { return left.messageID < right.messageID; });
    const auto anchor = std::find_if(candidates.cbegin(), candidates.cend(),
                                     [&](const DeliveryTask &candidate) { return candidate.id == task.id; });
    if (anchor == candidates.cend())
        return alone;

    const auto follows = [&](qsizetype earlier, qsizetype later) {
        return areConsecutive(candidates[earlier].messageID, candidates[later].messageID)
            && followsWithinGap(candidates[earlier].receivedAt, candidates[later].receivedAt)
            && areCompatible(candidates[earlier], candidates[later]);
    };
    qsizetype first = anchor - candidates.cbegin();
    qsizetype last = first;
    const qsizetype anchorIndex = first;
    // Grows backwards first. Each step tests the candidate before first together with everything
    // up to the anchor: with both at index 3, mid(2, 2) covers 2 and 3.
    while (first > 0 && follows(first - 1, first) && isConsistentGroup(candidates.mid(first - 1, anchorIndex - first + 2)))
        --first;
    // Then forwards, testing the whole run, so a court or case number picked up on the way back
    // can stop a later row from joining.
    while (last + 1 < candidates.size() && follows(last, last + 1)
           && isConsistentGroup(candidates.mid(first, last + 2 - first)))
        ++last;
    // A longer run is not cut down to six; the task's own row is returned instead.
    if (last - first + 1 > maximumPartCount)
        return alone;

    QList<qint64> messageIDs;
    for (qsizetype index = first; index <= last; ++index)
        messageIDs.append(candidates[index].messageID);
    return messageIDs;
}

// Spaces go and ASCII brackets become full-width, so "(2024) 京01民初1号" and "（2024）京01民初1号" give the
// same key.
std::optional<QString> CourtMultipartMessageJoiner::normalizedKey(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString key = *text;
    key.remove(QLatin1Char(' '));
    key.replace(QLatin1Char('('), QStringLiteral("（")).replace(QLatin1Char(')'), QStringLiteral("）"));
    key = TextRules::trimmed(key);
    if (key.isEmpty())
        return std::nullopt;
    return key;
}

QString CourtMultipartMessageJoiner::stripCourtPrefix(const QString &text, const std::optional<QString> &courtName)
{
    thread_local const QRegularExpression anyCourtPrefixes =
        TextRules::unicodeRegex(QStringLiteral("^(?:【\\p{sc=Han}{2,24}(?:人民法院|法院)】\\s*)+"));
    QString stripped = TextRules::trimmed(text);
    if (courtName) {
        const QString prefix = QStringLiteral("【") + *courtName + QStringLiteral("】");
        // The name must match exactly; a bracket naming another court stays. The prefix holds at
        // least its two brackets, so each round shortens the text and the loop ends.
        while (stripped.startsWith(prefix))
            stripped = TextRules::trimmed(stripped.mid(prefix.size()));
    } else {
        stripped.remove(anyCourtPrefixes);
    }
    return stripped;
}

QString CourtMultipartMessageJoiner::joinWithOverlap(const QString &first, const QString &second)
{
    const QString head = TextRules::trimmed(first);
    const QString tail = TextRules::trimmed(second);
    const QList<qsizetype> headBoundaries = graphemeBoundaries(head);
    const QList<qsizetype> tailBoundaries = graphemeBoundaries(tail);
    const qsizetype headLength = headBoundaries.size() - 1;
    const qsizetype tailLength = tailBoundaries.size() - 1;
    // Longest overlap first, so the first match is the one to drop. For "本院定于九月" and "九月一日开庭"
    // lengths 6 to 3 fail, 2 matches "九月", and the result is "本院定于九月一日开庭". Cutting at grapheme
    // boundaries keeps surrogate pairs and combined characters whole.
    for (qsizetype overlap = std::min({headLength, tailLength, maximumOverlap}); overlap >= 1; --overlap) {
        const QStringView headEnd = QStringView(head).mid(headBoundaries[headLength - overlap]);
        const QStringView tailStart = QStringView(tail).first(tailBoundaries[overlap]);
        if (headEnd == tailStart)
            return head + tail.mid(tailBoundaries[overlap]);
    }
    return head + tail;
}

std::optional<CourtMultipartMessageAssembly> CourtMultipartMessageJoiner::assemble(qint64 openedMessageID,
                                                                                   const QList<RawMessageRecord> &records)
{
    QList<RawMessageRecord> parts = records;
    // Time decides before row ID, so the check for consecutive IDs below also demands that both
    // orders agree.
    std::stable_sort(parts.begin(), parts.end(), [](const RawMessageRecord &left, const RawMessageRecord &right) {
        if (left.receivedAt != right.receivedAt)
            return left.receivedAt < right.receivedAt;
        return left.messageID < right.messageID;
    });
    if (parts.size() < minimumPartCount || parts.size() > maximumPartCount)
        return std::nullopt;
    if (std::none_of(parts.cbegin(), parts.cend(),
                     [&](const RawMessageRecord &part) { return part.messageID == openedMessageID; }))
        return std::nullopt;

    QList<ParsedCourtMessage> parsed;
    for (const RawMessageRecord &part : parts) {
        std::optional<ParsedCourtMessage> message = CourtMessageParser::parse(part);
        if (!message)
            return std::nullopt;
        parsed.append(*message);
    }

    for (qsizetype index = 1; index < parts.size(); ++index) {
        const RawMessageRecord &earlier = parts[index - 1];
        const RawMessageRecord &later = parts[index];
        if (!areConsecutive(earlier.messageID, later.messageID) || !followsWithinGap(earlier.receivedAt, later.receivedAt)
            || comparableSender(earlier.sender) != comparableSender(later.sender)
            || !areCompatible(parsed[index - 1], parsed[index]))
            return std::nullopt;
    }

    const ParsedCourtMessage &first = parsed.front();
    if (!first.caseNumber)
        return std::nullopt;
    // Only the first part may carry a case number; one in a later part is taken as the sign of a
    // separate message.
    if (std::any_of(parsed.cbegin() + 1, parsed.cend(), [](const ParsedCourtMessage &part) { return part.caseNumber.has_value(); }))
        return std::nullopt;

    QString joined = first.body;
    for (qsizetype index = 1; index < parsed.size(); ++index) {
        const std::optional<QString> court = first.courtName ? first.courtName : parsed[index].courtName;
        const QString continuation = stripCourtPrefix(parsed[index].body, court);
        if (continuation.isEmpty())
            return std::nullopt;
        const QString soFar = TextRules::trimmed(joined);
        // Tested before each addition, so the last part alone may close with "。"; the same ending
        // on the text before it refuses the join.
        if (soFar.isEmpty() || endsSentence(soFar))
            return std::nullopt;
        joined = joinWithOverlap(joined, continuation);
    }
    if (TextRules::graphemeCount(joined) < minimumJoinedLength)
        return std::nullopt;

    // Parsing the joined text can find a name or number that was split between two parts. Where it
    // yields nothing, the fields of the first part stand in.
    const std::optional<ParsedCourtMessage> reparsed =
        CourtMessageParser::parse(first.messageID, first.receivedAt, parts.front().sender, joined, std::nullopt);

    CourtMultipartMessageAssembly assembly;
    assembly.primaryMessageID = first.messageID;
    for (const RawMessageRecord &part : parts)
        assembly.messageIDs.append(part.messageID);
    assembly.body = joined;
    assembly.courtName = reparsed && reparsed->courtName ? reparsed->courtName : first.courtName;
    assembly.caseNumber = reparsed && reparsed->caseNumber ? reparsed->caseNumber : first.caseNumber;
    assembly.partyNames = reparsed && !reparsed->partyNames.isEmpty() ? reparsed->partyNames : first.partyNames;
    assembly.documentTitle = TextDeliveryClassifier::documentTitle(joined);
    return assembly;
}
