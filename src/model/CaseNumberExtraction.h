#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Finds Chinese court case numbers in free text and brings them into one canonical form, so that
// numbers from folder names, PDF text, OCR output and typed input compare equal as plain strings.
class CaseNumberExtraction
{
public:
    // Every case number in the text in canonical form, without repeats: the numbers the structured
    // pattern finds, in text order, then those only the loose pattern finds.
    static QStringList caseNumbers(const QString &text);

    // Full-width parentheses and no white space.
    static QString normalizedCaseNumber(const QString &caseNumber);

    // The distinct case numbers found in the texts, in normal form, each at its first position.
    static QStringList normalizedCaseNumbers(const QStringList &texts);

    // Year, one-character region, court code, case-type word and serial, each part captured; white
    // space may stand between the parts.
    static const QRegularExpression &structuredPattern();
    // A parenthesised year, up to 20 characters without punctuation, white space or "/", a serial and 号.
    static const QRegularExpression &loosePattern();
};
