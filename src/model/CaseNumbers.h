#pragma once

#include <QString>
#include <QStringList>

// Court case numbers in the one normal form that folder bindings and matching compare: full-width
// parentheses and no white space.
class CaseNumbers
{
public:
    // Every case number found in the text, each once in normal form: the structured pattern's
    // numbers in text order, then those only the loose pattern finds.
    static QStringList inText(const QString &text);
    // The distinct case numbers found in the texts, in first-seen order.
    static QStringList normalizedCaseNumbers(const QStringList &texts);
    // Full-width parentheses, every run of white space removed, trimmed.
    static QString comparisonKey(const QString &caseNumber);
};
