#pragma once

#include "platform/calendar/CalDAVAccount.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>

struct CourtSiteDocument;

// A user's home as the launched program sees it through HOME and the XDG folders: a Messages database
// with two 12368 messages, a case root with a folder for each message's case and one for a message the
// user pastes, the remembered case root and calendar account, and the court site's documents (three for
// the first delivery, the last a summons with an upcoming hearing; one for the second; a notice and a
// summons of the same hearing for the pasted one). Seeding writes it; the program and the tests that
// start it read its paths from here.
class SeededHome
{
public:
    static inline const QString firstCaseNumber = QStringLiteral("（2024）京0105民初22345号");
    static inline const QString secondCaseNumber = QStringLiteral("（2024）京0105民初22346号");
    static inline const QString pastedCaseNumber = QStringLiteral("（2024）京0105民初22347号");
    // The court site's deliveries, by the name their link ends in.
    static inline const QString firstDelivery = QStringLiteral("kill-first");
    static inline const QString secondDelivery = QStringLiteral("kill-second");
    static inline const QString pastedDelivery = QStringLiteral("kill-pasted");

    explicit SeededHome(QString path) : m_path(std::move(path)) {}

    QString path() const { return m_path; }
    // What the program is started with: HOME and the XDG folders inside the home, headless.
    QProcessEnvironment environment(QProcessEnvironment base) const;
    QString dataFolder() const { return m_path + QStringLiteral("/.local/share/泰萨伦"); }
    QString taskFile() const { return dataFolder() + QStringLiteral("/delivery-tasks-v1.json"); }
    QString auditLog() const { return dataFolder() + QStringLiteral("/audit-events-v1.jsonl"); }
    QString cursorFile() const { return dataFolder() + QStringLiteral("/messages-sync-cursor-v1.json"); }
    // The settings file the program remembers its choices in.
    QString settingsFile() const { return m_path + QStringLiteral("/.config/Tessarune/Tessarune.conf"); }
    QString caseRoot() const { return m_path + QStringLiteral("/案件"); }
    QString firstCaseFolder() const { return caseRoot() + QLatin1Char('/') + firstCaseNumber + QStringLiteral("张三诉李四"); }
    QString secondCaseFolder() const { return caseRoot() + QLatin1Char('/') + secondCaseNumber + QStringLiteral("王五诉赵六"); }
    QString pastedCaseFolder() const { return caseRoot() + QLatin1Char('/') + pastedCaseNumber + QStringLiteral("孙七诉周八"); }
    // The 12368 message of the pasted delivery, which the Messages database does not hold.
    static QString pastedMessage();

    // Writes the seeded Messages database's messages to the file, their row IDs those of the seeded database
    // plus `rowIDOffset`: with an offset, a copy of the database as another device numbers it.
    static void writeMessages(const QString &path, qint64 rowIDOffset);
    // Writes every part; run inside the program's environment, so the settings land where it reads them.
    // Empty when done, else what failed.
    QString seed(const CalDAVAccount &calendarAccount) const;
    // The court site's deliveries as seeding wrote them, by the name their link ends in.
    QMap<QString, QList<CourtSiteDocument>> courtDeliveries() const;
    // The hearing the summons names, as seeding wrote it.
    QDateTime hearingStart() const;

private:
    QString siteFolder() const { return m_path + QStringLiteral("/court-site"); }

    QString m_path;
};
