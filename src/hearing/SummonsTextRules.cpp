/*
 * Pulls the facts of a court summons out of extracted text, recognised text, messages and file
 * names: case number, court, hearing time, venue, addressee and cause. Raw text can first be
 * tidied by normalizedRecognizedText and split by normalizedLines, whose trimmed lines the
 * line-based rules expect. Labels give the most direct answers, while the fallback rules work from
 * position, such as the lines after a date or a case number. Dates pass through one pair of
 * patterns and one validity check, whichever method asks. The methods keep no state between calls
 * apart from compiled patterns, and an empty optional means that nothing fitting was found.
 */
#include "SummonsTextRules.h"

#include "platform/core/TextRules.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <array>

namespace {
// Extraction and date patterns ignore case; the rest are used as written. Both see Unicode digits,
// white space and scripts.
QRegularExpression caseInsensitive(const QString &pattern)
{
    QRegularExpression expression = TextRules::unicodeRegex(pattern);
    // setPatternOptions replaces the whole set, so the Unicode options chosen by unicodeRegex have
    // to be carried over.
    expression.setPatternOptions(expression.patternOptions() | QRegularExpression::CaseInsensitiveOption);
    return expression;
}

std::optional<QString> trimmedCapture(const QRegularExpressionMatch &match)
{
    // No match gives an empty optional, but a match whose first group is blank gives an empty
    // string. Callers that care must check for both.
    if (!match.hasMatch())
        return std::nullopt;
    return TextRules::trimmed(match.captured(1));
}

// Only ASCII digits convert: full-width digits match \d but are not read as numbers. Blanks and line
// ends between the digits are a break in the extracted text, not part of the number.
std::optional<int> asciiInteger(const QString &capture)
{
    // A number broken up by the extraction is joined first: "2 0 2 5" becomes "2025" and then
    // 2025.
    const QString digits = TextRules::withoutWhitespace(capture);
    if (digits.isEmpty())
        return std::nullopt;
    int value = 0;
    for (const QChar character : digits) {
        if (character < QLatin1Char('0') || character > QLatin1Char('9'))
            return std::nullopt;
        // There is no overflow check. The date patterns capture at most four digits for a number,
        // so the largest value reached is 9999.
        value = value * 10 + (character.unicode() - u'0');
    }
    return value;
}

std::optional<QDateTime> composedDate(const QRegularExpressionMatch &match, const QTimeZone &zone)
{
    // Filled from groups 1 to 5 in the order year, month, day, hour, minute. Both date patterns
    // must keep that order.
    std::array<int, 5> parts {};
    for (int index = 0; index < 5; ++index) {
        const std::optional<int> value = asciiInteger(match.captured(index + 1));
        if (!value)
            return std::nullopt;
        parts[index] = *value;
    }
    // QDate and QTime reject impossible values, so 30 February and 24:00 give no date instead of
    // rolling over to the next day or month.
    const QDate day(parts[0], parts[1], parts[2]);
    const QTime time(parts[3], parts[4]);
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime composed(day, time, zone);
    if (!composed.isValid())
        return std::nullopt;
    // A time that the zone skips comes back shifted; only a date that reads back unchanged is real.
    const QDateTime readBack = composed.toTimeZone(zone);
    if (readBack.date() != day || readBack.time() != time)
        return std::nullopt;
    return composed;
}

bool isBlank(char32_t character)
{
    // Line breaks are left out, so a mark at the start of a line is not judged by the character
    // that ends the line above.
    return character == U' ' || character == U'\t' || character == 0x3000;
}

char32_t fullWidth(char32_t character)
{
    // Returning the character unchanged also tells normalizedRecognizedText that there is nothing
    // to convert.
    switch (character) {
    case U':': return U'：';
    case U';': return U'；';
    case U'(': return U'（';
    case U')': return U'）';
    default: return character;
    }
}

// Used to notice that the text after a label is really the next label of the form and not a value.
const QString summonsLabels[] = {
    QStringLiteral("案号"), QStringLiteral("案由"), QStringLiteral("被传唤人"), QStringLiteral("住所"),
    QStringLiteral("传唤事由"), QStringLiteral("应到时间"), QStringLiteral("应到处所"),
};

// Phrases that state the date after them as the hearing's, and words that make a date beside them one.
const QString statingPhrases[] = {QStringLiteral("应到时间"), QStringLiteral("开庭时间"), QStringLiteral("定于")};
const QString hearingWords[] = {QStringLiteral("开庭"), QStringLiteral("审理"), QStringLiteral("到庭"),
                                QStringLiteral("出庭")};
// How far before and after a date these are looked for, in characters without blanks.
constexpr qsizetype phraseReach = 16;
constexpr qsizetype wordReach = 24;

// Labels whose value is a place.
const QString placeLabels[] = {QStringLiteral("应到处所"), QStringLiteral("开庭地点"), QStringLiteral("开庭地址"),
                               QStringLiteral("地点")};

bool containsAny(const QString &text, const auto &words)
{
    // Stops at the first word found and ignores word boundaries, so a word inside a longer one
    // counts.
    return std::any_of(std::begin(words), std::end(words), [&](const QString &word) { return text.contains(word); });
}

qsizetype sentenceEndBefore(const QString &text, qsizetype from, qsizetype to)
{
    thread_local const QRegularExpression sentenceEnd(QStringLiteral("[。；;！!？?]"));
    // Also keeps to - 1 from becoming -1, which lastIndexOf would take as the end of the text.
    if (to <= from)
        return from;
    // Gives the position just after the last sentence mark in the range. In "已受理。定于", with a date
    // starting at 6, the mark is at 3 and the result is 4. A line break is no mark here, so a
    // label on the line above its date still counts.
    const qsizetype found = text.lastIndexOf(sentenceEnd, to - 1);
    return found >= from ? found + 1 : from;
}

// A word after the date counts only on the date's own line: the next line is another statement.
qsizetype sentenceEndAfter(const QString &text, qsizetype from, qsizetype to)
{
    thread_local const QRegularExpression sentenceEnd(QStringLiteral("[。；;！!？?\\n]"));
    // The result never goes past to, which the caller sets to the start of the next date.
    const qsizetype found = text.indexOf(sentenceEnd, from);
    return found >= 0 && found < to ? found : to;
}

// Both hearing-time forms; every digit may be followed by a break of the extracted text.
const QRegularExpression (&datePatterns())[2]
{
    // The first form reads "2025年3月5日9时30分", the second "2025-03-05 09:30". Both need minutes, so
    // "9时" alone is no hearing time. The second also needs white space before the hour and a
    // half-width colon.
    thread_local const QRegularExpression patterns[] = {
        caseInsensitive(QStringLiteral("(\\d(?:\\s*\\d){3})\\s*年\\s*(\\d(?:\\s*\\d)?)\\s*月\\s*(\\d(?:\\s*\\d)?)\\s*日"
                                       "\\s*(\\d(?:\\s*\\d)?)\\s*(?::|：|时)\\s*(\\d(?:\\s*\\d)?)(?:\\s*分)?")),
        caseInsensitive(QStringLiteral("(\\d(?:\\s*\\d){3})\\s*[-/.]\\s*(\\d(?:\\s*\\d)?)\\s*[-/.]\\s*(\\d(?:\\s*\\d)?)"
                                       "\\s+(\\d(?:\\s*\\d)?)\\s*:\\s*(\\d(?:\\s*\\d)?)")),
    };
    return patterns;
}

// Compiled patterns are kept per thread: the recogniser reads on its own thread while other callers may
// use these rules on theirs.
const QRegularExpression &caseNumberPattern()
{
    // The groups are year, one Han character, court digits, one to four Han characters and the
    // serial number: "（2025）京0105民初12345号" gives 2025, 京, 0105, 民初 and 12345. caseNumber puts them
    // together again in this order.
    thread_local const QRegularExpression pattern = caseInsensitive(QStringLiteral(
        "[（(]\\s*(\\d{4})\\s*[）)]\\s*([\\p{Han}])\\s*(\\d{3,4})\\s*([\\p{Han}]{1,4})\\s*(\\d{1,8})\\s*号"));
    return pattern;
}
}

bool SummonsTextRules::looksLikeSummons(const QString &text)
{
    thread_local const QRegularExpression blanks = TextRules::unicodeRegex(QStringLiteral("\\s+"));
    QString compact = text;
    // Headings are often spaced out, as in "传 票", so all white space goes before the words are
    // looked for.
    compact.remove(blanks);
    // The word 传票 alone is not enough, since a message may merely mention a summons. One of the
    // form's own labels has to be there as well.
    return compact.contains(QStringLiteral("传票"))
        && (compact.contains(QStringLiteral("应到时间")) || compact.contains(QStringLiteral("传唤事由")));
}

QString SummonsTextRules::normalizedRecognizedText(const QString &text)
{
    // Works on code points, because some Han characters take two UTF-16 units and could not be
    // judged from one half. Each replacement is one for one, so count stays right throughout.
    QList<uint> codePoints = text.toUcs4();
    const qsizetype count = codePoints.size();
    for (qsizetype index = 0; index < count; ++index) {
        const char32_t character = codePoints[index];
        if (fullWidth(character) == character)
            continue;
        qsizetype before = index - 1;
        // Looks past blanks on both sides, so a mark separated from the Chinese text by spaces is
        // still seen as part of it.
        while (before >= 0 && isBlank(codePoints[before]))
            --before;
        qsizetype after = index + 1;
        while (after < count && isBlank(codePoints[after]))
            ++after;
        // One Chinese neighbour is enough. In "时间: 9:30" the first colon follows 间 and becomes
        // full-width, while the one between the digits stays, which keeps the time readable for
        // the numeric date pattern.
        const bool besideChinese = (before >= 0 && TextRules::isCjk(codePoints[before]))
            || (after < count && TextRules::isCjk(codePoints[after]));
        if (besideChinese)
            codePoints[index] = fullWidth(character);
    }
    const QString punctuated = QString::fromUcs4(reinterpret_cast<const char32_t *>(codePoints.constData()), count);
    return TextRules::removingBlanksBetweenCjk(punctuated);
}

QStringList SummonsTextRules::normalizedLines(const QString &text)
{
    thread_local const QRegularExpression lineBreaks(QStringLiteral("[\\n\\x{0B}\\f\\r\\x{85}\\x{2028}\\x{2029}]"));
    thread_local const QRegularExpression blanks = TextRules::unicodeRegex(QStringLiteral("[\\t\\x{00A0} ]+"));
    QStringList lines;
    // A carriage return followed by a line feed splits twice and leaves an empty piece, which the
    // check below drops along with blank lines.
    for (QString line : text.split(lineBreaks)) {
        line.replace(blanks, QStringLiteral(" "));
        line = TextRules::trimmed(line);
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

std::optional<QString> SummonsTextRules::labeledValue(const QString &label, const QStringList &lines)
{
    // The label must open the line, and it is escaped so that its characters are taken literally.
    // The colon is optional, since table cells often put the value right after the label.
    const QRegularExpression pattern = caseInsensitive(
        QStringLiteral("^") + QRegularExpression::escape(label) + QStringLiteral("\\s*[:：]?\\s*(.+)$"));
    for (const QString &line : lines) {
        const std::optional<QString> value = trimmedCapture(pattern.match(line));
        if (!value)
            continue;
        // A table row can run its headings together: for 案号 the line "案号案由" gives the value 案由,
        // which is another label. The search then goes on with the next line.
        const bool belongsToAnotherLabel = std::any_of(std::begin(summonsLabels), std::end(summonsLabels),
                                                       [&](const QString &other) { return value->startsWith(other); });
        if (!belongsToAnotherLabel)
            return value;
    }
    return std::nullopt;
}

std::optional<QString> SummonsTextRules::caseNumber(const QString &text)
{
    const QRegularExpressionMatch match = caseNumberPattern().match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // Rebuilding from the groups gives one spelling for all variants: "(2025) 京 0105 民初 12345 号"
    // becomes "（2025）京0105民初12345号". Results can then be compared as plain strings.
    return QStringLiteral("（") + match.captured(1) + QStringLiteral("）") + match.captured(2) + match.captured(3)
        + match.captured(4) + match.captured(5) + QStringLiteral("号");
}

std::optional<QString> SummonsTextRules::courtName(const QStringList &lines)
{
    // The pattern takes up to 16 Han characters before the ending, so words that run into the name
    // are captured with it. That is why the shortest candidate over all lines is preferred.
    thread_local const QRegularExpression pattern = caseInsensitive(
        QStringLiteral("([\\p{Han}]{2,16}(?:人民法院|互联网法院|知识产权法院))"));
    std::optional<QString> shortest;
    int shortestLength = 0;
    for (const QString &line : lines) {
        const std::optional<QString> candidate = trimmedCapture(pattern.match(line));
        if (!candidate)
            continue;
        const int length = TextRules::graphemeCount(*candidate);
        // "传票北京市朝阳区人民法院" has 12 characters and "北京市朝阳区人民法院" has 10, so the second wins wherever it
        // stands. With equal lengths the earlier line is kept.
        if (!shortest || length < shortestLength) {
            shortest = candidate;
            shortestLength = length;
        }
    }
    return shortest;
}

std::optional<QDateTime> SummonsTextRules::hearingDate(const QString &text, const QTimeZone &zone)
{
    // Only the first match of each form is tried, and the Chinese form goes first even if a
    // numeric date stands earlier in the text. An impossible date in one form does not stop the
    // other from being tried.
    for (const QRegularExpression &pattern : datePatterns()) {
        const QRegularExpressionMatch match = pattern.match(text);
        if (!match.hasMatch())
            continue;
        if (const std::optional<QDateTime> date = composedDate(match, zone))
            return date;
    }
    return std::nullopt;
}

QList<SummonsTextRules::DateMention> SummonsTextRules::dateMentions(const QString &text, const QTimeZone &zone)
{
    QList<DateMention> mentions;
    for (const QRegularExpression &pattern : datePatterns()) {
        QRegularExpressionMatchIterator matches = pattern.globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            // Positions refer to the text as passed in, blanks included, so callers can cut their
            // surroundings out of the same string. Impossible dates are left out and do not limit
            // the surroundings of their neighbours.
            if (const std::optional<QDateTime> date = composedDate(match, zone))
                mentions.append(DateMention{.start = *date, .begin = match.capturedStart(), .end = match.capturedEnd()});
        }
    }
    std::sort(mentions.begin(), mentions.end(),
              [](const DateMention &left, const DateMention &right) { return left.begin < right.begin; });
    QList<DateMention> apart;
    for (const DateMention &mention : std::as_const(mentions)) {
        // Two matches that overlap count as one date, and the one that begins first is kept. A
        // date that begins exactly where the last one ends is kept too.
        if (apart.isEmpty() || mention.begin >= apart.last().end)
            apart.append(mention);
    }
    return apart;
}

std::optional<SummonsTextRules::DateMention> SummonsTextRules::statedHearingDate(const QString &text, const QTimeZone &zone)
{
    // There are two grades of evidence. A stating phrase before a date settles the matter at once,
    // while a hearing word beside a date is only held in reserve until all dates have been seen.
    const QList<DateMention> mentions = dateMentions(text, zone);
    std::optional<DateMention> besideHearingWord;
    for (qsizetype index = 0; index < mentions.size(); ++index) {
        const DateMention &mention = mentions[index];
        // Each date's surroundings stop at its sentence and at the dates next to it.
        const qsizetype previousEnd = index > 0 ? mentions[index - 1].end : 0;
        const qsizetype beforeStart = sentenceEndBefore(text, previousEnd, mention.begin);
        const QString before = TextRules::withoutWhitespace(text.mid(beforeStart, mention.begin - beforeStart));
        // In "2025年3月1日9:00到庭。定于2025年3月8日9:00开庭" the first date is held for its 到庭, but the second
        // follows 定于 and is returned. Blanks are removed before counting, so spacing does not
        // shorten the reach.
        if (containsAny(before.right(phraseReach), statingPhrases))
            return mention;
        // The first date beside a hearing word is kept. The loop still goes on, because a later
        // date may have a stating phrase.
        if (besideHearingWord)
            continue;
        const qsizetype nextBegin = index + 1 < mentions.size() ? mentions[index + 1].begin : text.size();
        const qsizetype afterEnd = sentenceEndAfter(text, mention.end, nextBegin);
        const QString after = TextRules::withoutWhitespace(text.mid(mention.end, afterEnd - mention.end));
        // Before the date only 开庭 counts, while after it any of the hearing words does, as in
        // "2025年3月5日9时30分在第三法庭开庭".
        if (before.right(phraseReach).contains(QStringLiteral("开庭")) || containsAny(after.left(wordReach), hearingWords))
            besideHearingWord = mention;
    }
    return besideHearingWord;
}

std::optional<QString> SummonsTextRules::firstCapture(const QString &pattern, const QString &text)
{
    // The pattern comes from the caller and is compiled on each call. It needs a first group:
    // without one a match yields an empty string. An invalid pattern yields nothing.
    const QRegularExpression expression = caseInsensitive(pattern);
    if (!expression.isValid())
        return std::nullopt;
    return trimmedCapture(expression.match(text));
}

std::optional<QString> SummonsTextRules::hearingPurposeFallback(const QStringList &lines)
{
    const QStringList purposes = {QStringLiteral("开庭"), QStringLiteral("调解"), QStringLiteral("询问"),
                                  QStringLiteral("宣判")};
    for (const QString &line : lines) {
        // The whole line has to be the purpose: "开庭" counts, "开庭审理" does not. Lines must therefore
        // be trimmed beforehand.
        if (purposes.contains(line))
            return line;
    }
    return std::nullopt;
}

std::optional<QString> SummonsTextRules::venueFallback(const QStringList &lines, const QTimeZone &zone)
{
    for (qsizetype index = 0; index < lines.size(); ++index) {
        // The first line with a valid date decides. If no venue follows it, the result is empty
        // and later dates are not tried.
        if (hearingDate(lines[index], zone))
            return venueAfterLine(lines, index);
    }
    return std::nullopt;
}

std::optional<QString> SummonsTextRules::venueAfterLine(const QStringList &lines, qsizetype dateLine)
{
    thread_local const QRegularExpression labelled =
        TextRules::unicodeRegex(QStringLiteral("^([\\p{Han}]{1,8})\\s*[:：]\\s*(.*)$"));
    const qsizetype last = std::min(dateLine + 3, lines.size() - 1);
    for (qsizetype next = dateLine + 1; next <= last; ++next) {
        const QString &line = lines[next];
        // The notes begin here, and nothing after this heading is taken for a venue.
        if (line.startsWith(QStringLiteral("注意事项")))
            return std::nullopt;
        if (line.startsWith(QStringLiteral("联系电话")) || line.startsWith(QStringLiteral("联系地址")))
            continue;
        // A label is never part of a place: 开庭地点：第三法庭 gives 第三法庭, 法院：… or 案号：… no place.
        if (const QRegularExpressionMatch match = labelled.match(line); match.hasMatch()) {
            const QString value = TextRules::trimmed(match.captured(2));
            // An empty place label does not end the search: after "开庭地点：" the next line, "第三法庭",
            // can still be taken as the venue.
            if (value.isEmpty() || !containsAny(match.captured(1), placeLabels))
                continue;
            return value;
        }
        // A line without a label is taken whole, on the strength of its position alone.
        return line;
    }
    return std::nullopt;
}

std::optional<QString> SummonsTextRules::venueInSentence(const QString &text, qsizetype from)
{
    // Expects the place right after the date, introduced by 在, 于, 到 or 至 and closed by a hearing
    // verb. The capture is as short as possible, so "，在本院第三法庭公开开庭" gives "本院第三法庭" without 公开.
    thread_local const QRegularExpression place = TextRules::unicodeRegex(QStringLiteral(
        "\\s*[，,]?\\s*(?:在|于|到|至)\\s*([^，,。；;：:、！!？?]{2,40}?)\\s*(?:公开)?\\s*"
        "(?:开庭|审理|出庭|到庭|参加|进行|举行)"));
    // Anchored at the given position: a place mentioned further on, perhaps for another matter,
    // must not be picked up.
    const QRegularExpressionMatch match =
        place.match(text, from, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    if (!match.hasMatch())
        return std::nullopt;
    thread_local const QRegularExpression court = TextRules::unicodeRegex(
        QStringLiteral("^(?:本院|[\\p{Han}]{2,16}(?:人民法院|互联网法院|知识产权法院))"));
    // The court itself stands in the location already: only the room is the venue.
    QString venue = TextRules::withoutWhitespace(match.captured(1)).remove(court);
    if (venue.isEmpty())
        return std::nullopt;
    return venue;
}

std::optional<QString> SummonsTextRules::senderCourt(const QStringList &lines)
{
    // The sender's tag counts only at the very start of the first line. A court in brackets later
    // in the message may be one that is merely mentioned.
    thread_local const QRegularExpression tag = TextRules::unicodeRegex(
        QStringLiteral("^【\\s*([\\p{Han}]{2,16}(?:人民法院|互联网法院|知识产权法院))\\s*】"));
    if (lines.isEmpty())
        return std::nullopt;
    return trimmedCapture(tag.match(lines.first()));
}

std::optional<QString> SummonsTextRules::addressee(const QStringList &lines)
{
    // A tag, a case number and 尊敬的 may come before the name. In "尊敬的王某先生：" the name is matched as
    // briefly as possible, so 先生 is left to the optional title and the result is "王某".
    thread_local const QRegularExpression greeting = TextRules::unicodeRegex(QStringLiteral(
        "^(?:【[^】]{1,40}】)?\\s*(?:[（(]\\s*\\d{4}\\s*[）)][^：:，,。；;\\s]{1,20}?号)?\\s*(?:尊敬的)?\\s*"
        "([\\p{Han}A-Za-z·]{2,30}?)\\s*(?:先生|女士)?\\s*(?:[：:]|(?:您好|你好)\\s*[：:，,！!])"));
    // Words of a label or a notice, never of a name.
    const QString notNames[] = {QStringLiteral("法院"), QStringLiteral("时间"), QStringLiteral("地点"),
                                QStringLiteral("案号"), QStringLiteral("案由"), QStringLiteral("通知"),
                                QStringLiteral("传票"), QStringLiteral("送达"), QStringLiteral("事由"),
                                QStringLiteral("处所"), QStringLiteral("电话"), QStringLiteral("地址")};
    if (lines.isEmpty())
        return std::nullopt;
    const std::optional<QString> name = trimmedCapture(greeting.match(lines.first()));
    // A first line such as "开庭时间：" has the shape of a greeting, so a capture containing one of
    // these words is thrown out.
    if (!name || containsAny(*name, notNames))
        return std::nullopt;
    return name;
}

std::optional<QString> SummonsTextRules::causeFallback(const QStringList &lines)
{
    const QString disputeWords[] = {QStringLiteral("纠纷"), QStringLiteral("案件"), QStringLiteral("争议")};
    thread_local const QRegularExpression clauseEnd(QStringLiteral("[，,。；;：:！!？?]"));
    constexpr int longestCause = 20;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        if (!caseNumberPattern().match(lines[index]).hasMatch())
            continue;
        // The cause is expected shortly after the case number, so at most three lines are read,
        // fewer at the end of the list.
        const qsizetype last = std::min(index + 3, lines.size() - 1);
        for (qsizetype next = index + 1; next <= last; ++next) {
            const QString &line = lines[next];
            if (!containsAny(line, disputeWords))
                continue;
            // A short line is taken whole, with its punctuation. Length is counted in visible
            // characters, and exactly 20 still passes.
            if (TextRules::graphemeCount(line) <= longestCause)
                return line;
            // A sentence of a message is no title: only its clause that names the dispute.
            for (const QString &clause : line.split(clauseEnd, Qt::SkipEmptyParts)) {
                // The first clause with a dispute word decides. If it is too long itself, no cause
                // is given and later clauses are not tried.
                const QString trimmed = TextRules::trimmed(clause);
                if (containsAny(trimmed, disputeWords))
                    return TextRules::graphemeCount(trimmed) <= longestCause ? std::optional(trimmed) : std::nullopt;
            }
            return std::nullopt;
        }
        // Only the first line with a case number is followed up, even when a later one might have
        // a cause below it.
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> SummonsTextRules::parenthesizedValue(const QString &documentName)
{
    // Neither bracket may occur inside, so of nested pairs only the innermost can match.
    // Full-width and half-width brackets may be mixed.
    thread_local const QRegularExpression parenthesized = TextRules::unicodeRegex(QStringLiteral("[（(]([^（）()]{2,100})[）)]"));
    thread_local const QRegularExpression year = TextRules::unicodeRegex(QStringLiteral("^\\d{4}$"));
    QString stem = documentName;
    const qsizetype dot = stem.lastIndexOf(QLatin1Char('.'));
    // Drops the extension but leaves a name that merely begins with a dot whole, which would
    // otherwise become empty.
    if (dot > 0)
        stem.truncate(dot);
    std::optional<QString> longest;
    int longestLength = 0;
    QRegularExpressionMatchIterator matches = parenthesized.globalMatch(stem);
    while (matches.hasNext()) {
        // Bracketed years, case numbers and delivery notes are passed over. In
        // "传票（2025）（某某公司）.pdf" the year is skipped and "某某公司" remains.
        const QString value = TextRules::trimmed(matches.next().captured(1));
        // A blank pair of parentheses names nobody.
        if (value.isEmpty() || year.match(value).hasMatch() || value.contains(QStringLiteral("民初"))
            || value.contains(QStringLiteral("执")) || value == QStringLiteral("短信送达"))
            continue;
        const int length = TextRules::graphemeCount(value);
        // The longest remaining value wins, and of two equally long ones the first is kept.
        if (!longest || length > longestLength) {
            longest = value;
            longestLength = length;
        }
    }
    return longest;
}
