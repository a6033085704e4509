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
    expression.setPatternOptions(expression.patternOptions() | QRegularExpression::CaseInsensitiveOption);
    return expression;
}

std::optional<QString> trimmedCapture(const QRegularExpressionMatch &match)
{
    if (!match.hasMatch())
        return std::nullopt;
    return TextRules::trimmed(match.captured(1));
}

// Only ASCII digits convert: full-width digits match \d but are not read as numbers.
std::optional<int> asciiInteger(const QString &digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    int value = 0;
    for (const QChar character : digits) {
        if (character < QLatin1Char('0') || character > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (character.unicode() - u'0');
    }
    return value;
}

std::optional<QDateTime> composedDate(const QRegularExpressionMatch &match, const QTimeZone &zone)
{
    std::array<int, 5> parts {};
    for (int index = 0; index < 5; ++index) {
        const std::optional<int> value = asciiInteger(match.captured(index + 1));
        if (!value)
            return std::nullopt;
        parts[index] = *value;
    }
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
    return character == U' ' || character == U'\t' || character == 0x3000;
}

char32_t fullWidth(char32_t character)
{
    switch (character) {
    case U':': return U'：';
    case U';': return U'；';
    case U'(': return U'（';
    case U')': return U'）';
    default: return character;
    }
}

const QString summonsLabels[] = {
    QStringLiteral("案号"), QStringLiteral("案由"), QStringLiteral("被传唤人"), QStringLiteral("住所"),
    QStringLiteral("传唤事由"), QStringLiteral("应到时间"), QStringLiteral("应到处所"),
};

// Compiled patterns are kept per thread: the recogniser reads on its own thread while other callers may
// use these rules on theirs.
const QRegularExpression &caseNumberPattern()
{
    thread_local const QRegularExpression pattern = caseInsensitive(QStringLiteral(
        "[（(]\\s*(\\d{4})\\s*[）)]\\s*([\\p{Han}])\\s*(\\d{3,4})\\s*([\\p{Han}]{1,4})\\s*(\\d{1,8})\\s*号"));
    return pattern;
}
}

bool SummonsTextRules::looksLikeSummons(const QString &text)
{
    thread_local const QRegularExpression blanks = TextRules::unicodeRegex(QStringLiteral("\\s+"));
    QString compact = text;
    compact.remove(blanks);
    return compact.contains(QStringLiteral("传票"))
        && (compact.contains(QStringLiteral("应到时间")) || compact.contains(QStringLiteral("传唤事由")));
}

QString SummonsTextRules::normalizedRecognizedText(const QString &text)
{
    QList<uint> codePoints = text.toUcs4();
    const qsizetype count = codePoints.size();
    for (qsizetype index = 0; index < count; ++index) {
        const char32_t character = codePoints[index];
        if (fullWidth(character) == character)
            continue;
        qsizetype before = index - 1;
        while (before >= 0 && isBlank(codePoints[before]))
            --before;
        qsizetype after = index + 1;
        while (after < count && isBlank(codePoints[after]))
            ++after;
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
    const QRegularExpression pattern = caseInsensitive(
        QStringLiteral("^") + QRegularExpression::escape(label) + QStringLiteral("\\s*[:：]?\\s*(.+)$"));
    for (const QString &line : lines) {
        const std::optional<QString> value = trimmedCapture(pattern.match(line));
        if (!value)
            continue;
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
    return QStringLiteral("（") + match.captured(1) + QStringLiteral("）") + match.captured(2) + match.captured(3)
        + match.captured(4) + match.captured(5) + QStringLiteral("号");
}

std::optional<QString> SummonsTextRules::courtName(const QStringList &lines)
{
    thread_local const QRegularExpression pattern = caseInsensitive(
        QStringLiteral("([\\p{Han}]{2,16}(?:人民法院|互联网法院|知识产权法院))"));
    std::optional<QString> shortest;
    int shortestLength = 0;
    for (const QString &line : lines) {
        const std::optional<QString> candidate = trimmedCapture(pattern.match(line));
        if (!candidate)
            continue;
        const int length = TextRules::graphemeCount(*candidate);
        if (!shortest || length < shortestLength) {
            shortest = candidate;
            shortestLength = length;
        }
    }
    return shortest;
}

std::optional<QDateTime> SummonsTextRules::hearingDate(const QString &text, const QTimeZone &zone)
{
    thread_local const QRegularExpression patterns[] = {
        caseInsensitive(QStringLiteral(
            "(\\d{4})\\s*年\\s*(\\d{1,2})\\s*月\\s*(\\d{1,2})\\s*日\\s*(\\d{1,2})\\s*(?::|：|时)\\s*(\\d{1,2})\\s*分?")),
        caseInsensitive(QStringLiteral("(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})\\s+(\\d{1,2}):(\\d{1,2})")),
    };
    for (const QRegularExpression &pattern : patterns) {
        const QRegularExpressionMatch match = pattern.match(text);
        if (!match.hasMatch())
            continue;
        if (const std::optional<QDateTime> date = composedDate(match, zone))
            return date;
    }
    return std::nullopt;
}

std::optional<QString> SummonsTextRules::firstCapture(const QString &pattern, const QString &text)
{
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
        if (purposes.contains(line))
            return line;
    }
    return std::nullopt;
}

std::optional<QString> SummonsTextRules::venueFallback(const QStringList &lines, const QTimeZone &zone)
{
    for (qsizetype index = 0; index < lines.size(); ++index) {
        if (!hearingDate(lines[index], zone))
            continue;
        const qsizetype last = std::min(index + 3, lines.size() - 1);
        for (qsizetype next = index + 1; next <= last; ++next) {
            const QString &line = lines[next];
            if (line.startsWith(QStringLiteral("注意事项")))
                return std::nullopt;
            if (line.startsWith(QStringLiteral("联系电话")) || line.startsWith(QStringLiteral("联系地址")))
                continue;
            return line;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> SummonsTextRules::causeFallback(const QStringList &lines)
{
    for (qsizetype index = 0; index < lines.size(); ++index) {
        if (!caseNumberPattern().match(lines[index]).hasMatch())
            continue;
        const qsizetype last = std::min(index + 3, lines.size() - 1);
        for (qsizetype next = index + 1; next <= last; ++next) {
            const QString &line = lines[next];
            if (line.contains(QStringLiteral("纠纷")) || line.contains(QStringLiteral("案件"))
                || line.contains(QStringLiteral("争议")))
                return line;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> SummonsTextRules::parenthesizedValue(const QString &documentName)
{
    thread_local const QRegularExpression parenthesized = TextRules::unicodeRegex(QStringLiteral("[（(]([^（）()]{2,100})[）)]"));
    thread_local const QRegularExpression year = TextRules::unicodeRegex(QStringLiteral("^\\d{4}$"));
    QString stem = documentName;
    const qsizetype dot = stem.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        stem.truncate(dot);
    std::optional<QString> longest;
    int longestLength = 0;
    QRegularExpressionMatchIterator matches = parenthesized.globalMatch(stem);
    while (matches.hasNext()) {
        const QString value = TextRules::trimmed(matches.next().captured(1));
        // A blank pair of parentheses names nobody.
        if (value.isEmpty() || year.match(value).hasMatch() || value.contains(QStringLiteral("民初"))
            || value.contains(QStringLiteral("执")))
            continue;
        const int length = TextRules::graphemeCount(value);
        if (!longest || length > longestLength) {
            longest = value;
            longestLength = length;
        }
    }
    return longest;
}
