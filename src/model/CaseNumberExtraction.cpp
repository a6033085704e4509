/*
 * Finds case numbers in free text and brings them to one spelling. Two patterns are tried in turn,
 * a strict one that captures the parts and a loose one for other forms, and their results share
 * one duplicate check. caseNumbers handles a single text; normalizedCaseNumbers runs it over
 * several and removes repeats between them.
 */
#include "CaseNumberExtraction.h"

#include "platform/core/TextRules.h"

#include <QSet>

// \p{sc=Han} is the Han script alone. PCRE2's \p{Han} also takes the characters whose script
// extensions name Han, such as 、。【】, which would let a match run into the punctuation around it.

const QRegularExpression &CaseNumberExtraction::structuredPattern()
{
    // One object per thread, so the returned reference must not be used after the calling thread
    // ends.
    thread_local const QRegularExpression pattern = TextRules::unicodeRegex(QStringLiteral(
        "[（(]\\s*(\\d{4})\\s*[）)]\\s*(\\p{sc=Han})\\s*(\\d{2,6})\\s*(\\p{sc=Han}{1,6})\\s*(\\d{1,10})\\s*号"));
    return pattern;
}

// Takes numbers the strict pattern misses, such as "（2024）最高法民申12号", where no court digits follow
// the first character. Unlike the strict one, it allows no whitespace inside.
const QRegularExpression &CaseNumberExtraction::loosePattern()
{
    thread_local const QRegularExpression pattern =
        TextRules::unicodeRegex(QStringLiteral("[（(]\\d{4}[）)][^，。；：:\\s/]{1,20}\\d{1,10}号"));
    return pattern;
}

// Full-width brackets and no whitespace: "(2024) 京01民终5号" becomes "（2024）京01民终5号". Applying it
// again changes nothing, so the result can serve as a comparison key.
QString CaseNumberExtraction::normalizedCaseNumber(const QString &caseNumber)
{
    thread_local const QRegularExpression whitespace = TextRules::unicodeRegex(QStringLiteral("\\s+"));
    QString normalized = caseNumber;
    normalized.replace(QLatin1Char('('), QStringLiteral("（")).replace(QLatin1Char(')'), QStringLiteral("）"));
    normalized.remove(whitespace);
    return TextRules::trimmed(normalized);
}

QStringList CaseNumberExtraction::normalizedCaseNumbers(const QStringList &texts)
{
    QStringList result;
    QSet<QString> taken;
    for (const QString &text : texts) {
        for (const QString &number : caseNumbers(text)) {
            const QString normalized = normalizedCaseNumber(number);
            // caseNumbers removes repeats within one text only; this set covers all texts, and the
            // first occurrence fixes the position.
            if (!taken.contains(normalized)) {
                taken.insert(normalized);
                result.append(normalized);
            }
        }
    }
    return result;
}

QStringList CaseNumberExtraction::caseNumbers(const QString &text)
{
    QStringList result;
    QSet<QString> taken;
    const auto add = [&](const QString &candidate) {
        const QString key = normalizedCaseNumber(candidate);
        if (taken.contains(key))
            return;
        taken.insert(key);
        result.append(candidate);
    };

    // Strict matches come first whatever their place in the text: "（2024）最高法民申12号 （2023）京01民终5号"
    // yields the 2023 number, then the 2024 one.
    for (const QRegularExpressionMatch &match : structuredPattern().globalMatch(text)) {
        if (match.lastCapturedIndex() != 5)
            continue;
        bool allGroups = true;
        for (int group = 1; group <= 5; ++group)
            allGroups = allGroups && match.hasCaptured(group);
        if (!allGroups)
            continue;
        // Rebuilding from the captured parts drops the spaces between them and makes the brackets
        // full-width.
        add(QStringLiteral("（") + match.captured(1) + QStringLiteral("）") + match.captured(2) + match.captured(3)
            + match.captured(4) + match.captured(5) + QStringLiteral("号"));
    }
    // This pass also meets numbers already found above; the shared key in add drops them.
    for (const QRegularExpressionMatch &match : loosePattern().globalMatch(text))
        add(normalizedCaseNumber(match.captured(0)));
    return result;
}
