#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Turns court notices, case-folder names and typed input into full party names (persons and
// organisations) in one normal form, so names from different sources compare equal as plain strings.
// Nothing here fails: unusable input gives an empty list.
class PartyNameExtraction
{
public:
    // Capture group 1 of every match, unchanged; an invalid pattern gives nothing.
    static QStringList regexCaptures(const QRegularExpression &pattern, const QString &text);
    // Names written in parentheses, less the words that only annotate a name (死亡, 保证, …).
    static QStringList parentheticalPartyNames(const QString &text);
    // Splits at list separators, strips joining words, "等" and parenthesised notes, and keeps the
    // plausible names once each, in first-seen order.
    static QStringList normalizedPartyNames(const QStringList &rawNames);
    // A folder that groups cases or documents (a year, 证据, 已结, …) rather than naming a party.
    static bool isCategoryOrYearFolderName(const QString &folderName);
    static QStringList partyNamesFromNoticeText(const QString &noticeText);
    static QStringList partyNamesFromCaseFolderName(const QString &folderName);
    // The comparison form of a list of names: full-width parentheses, no white space, no empty
    // names, each once.
    static QStringList uniquePartyNames(const QStringList &names);
};
