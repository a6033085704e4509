#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The lines of the court documents and messages the seeded runs deliver, as a court writes them.
class CourtDocumentTexts
{
public:
    static QStringList summons(const QString &caseNumber, const QDate &date);
    static QStringList notice(const QString &caseNumber, const QString &title, const QString &parties);
    // The text message pointing at a delivery on the court site.
    static QString message(const QString &caseNumber, const QString &party, const QString &delivery);
};
