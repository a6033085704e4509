/*
 * Pulls court case numbers out of free text and reduces them to one spelling, so that equal
 * numbers compare equal as strings. A strict pattern runs first and a looser one second, and both
 * feed one list and one key set, so a number that both match is kept once. The list over several
 * texts repeats that filter across the results for each text.
 */
#include "CaseNumbers.h"

#include "platform/core/TextRules.h"

#include <QSet>

namespace {

const QRegularExpression &structuredPattern()
{
    static const QRegularExpression pattern = TextRules::unicodeRegex(QStringLiteral(
        "[（(]\\s*(\\d{4})\\s*[）)]\\s*(\\p{Han})\\s*(\\d{2,6})\\s*(\\p{Han}{1,6})\\s*(\\d{1,10})\\s*号"));
    return pattern;
}

// Catches numbers whose middle part is not one character and a court code, without running across
// a "/" or a punctuation mark.
const QRegularExpression &loosePattern()
{
    static const QRegularExpression pattern
        = TextRules::unicodeRegex(QStringLiteral("[（(]\\d{4}[）)][^，。；：:\\s/]{1,20}\\d{1,10}号"));
    return pattern;
}

// Stores the candidate itself, not its key, so callers must pass a number already in normal form.
void appendOnce(QStringList &numbers, QSet<QString> &keys, const QString &candidate)
{
    const QString key = CaseNumbers::comparisonKey(candidate);
    if (keys.contains(key))
        return;
    keys.insert(key);
    numbers.append(candidate);
}

} // namespace

// "(2024) 京0105 民初 1234号" becomes "（2024）京0105民初1234号"; nothing checks that the input is a case
// number.
QString CaseNumbers::comparisonKey(const QString &caseNumber)
{
    static const QRegularExpression whitespace = TextRules::unicodeRegex(QStringLiteral("\\s+"));
    QString key = caseNumber;
    key.replace(QLatin1Char('('), QStringLiteral("（")).replace(QLatin1Char(')'), QStringLiteral("）"));
    key.remove(whitespace);
    return TextRules::trimmed(key);
}

QStringList CaseNumbers::inText(const QString &text)
{
    QStringList numbers;
    QSet<QString> keys;
    for (auto match = structuredPattern().globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        appendOnce(numbers, keys,
                   QStringLiteral("（") + found.captured(1) + QStringLiteral("）") + found.captured(2)
                       + found.captured(3) + found.captured(4) + found.captured(5) + QStringLiteral("号"));
    }
    // Picks up "（2024）最高法民终12号", which the structured pattern misses because 最 is not followed by
    // digits.
    for (auto match = loosePattern().globalMatch(text); match.hasNext();)
        appendOnce(numbers, keys, comparisonKey(match.next().captured(0)));
    return numbers;
}

QStringList CaseNumbers::normalizedCaseNumbers(const QStringList &texts)
{
    QStringList numbers;
    QSet<QString> keys;
    for (const QString &text : texts) {
        for (const QString &number : inText(text))
            appendOnce(numbers, keys, number);
    }
    return numbers;
}
