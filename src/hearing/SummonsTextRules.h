#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

// How a summons' fields are read from its text: the label, case-number, court and date patterns and
// their fallbacks. Pure functions, so each rule can be tested without a PDF.
class SummonsTextRules
{
public:
    // For a document not named a summons: its text, blanks removed, mentions 传票 and either 应到时间
    // or 传唤事由.
    static bool looksLikeSummons(const QString &text);

    // Recognised text reads like a text layer: the colons, semicolons and parentheses that recognition
    // returns as ASCII beside Chinese text become full-width, and blanks between Chinese characters go.
    static QString normalizedRecognizedText(const QString &text);

    // The text split at every line break, inner blanks collapsed to one space, trimmed, empty lines dropped.
    static QStringList normalizedLines(const QString &text);

    // The value after "label：" on the first line that starts with the label, unless that value starts
    // with another summons label.
    static std::optional<QString> labeledValue(const QString &label, const QStringList &lines);
    // "（2024）京0105民初12345号", rebuilt without blanks from the first case number in the text.
    static std::optional<QString> caseNumber(const QString &text);
    // The shortest court name found on any line.
    static std::optional<QString> courtName(const QStringList &lines);
    // The first hearing date and time that exists in the calendar, read in the given zone.
    static std::optional<QDateTime> hearingDate(const QString &text, const QTimeZone &zone);
    // Capture 1 of the pattern's first match, trimmed.
    static std::optional<QString> firstCapture(const QString &pattern, const QString &text);

    // The first line that is just a purpose such as 开庭.
    static std::optional<QString> hearingPurposeFallback(const QStringList &lines);
    // A line shortly after the hearing-time line, skipping contact lines.
    static std::optional<QString> venueFallback(const QStringList &lines, const QTimeZone &zone);
    // A line naming a dispute shortly after the case-number line.
    static std::optional<QString> causeFallback(const QStringList &lines);
    // The longest parenthesised part of a document name that is not a year or a case reference.
    static std::optional<QString> parenthesizedValue(const QString &documentName);
};
