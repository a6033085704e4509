/*
 * Builds, under one home path, what a launched program and its tests share: court documents, case
 * folders, a Messages database and settings. Seeding writes the PDFs first and then a JSON
 * manifest that names them and holds the hearing date, so the readers further down can recover
 * both from disk instead of working them out again. They therefore need a seeded home. The message
 * texts, case folders and documents agree because they are built from the same case numbers and
 * delivery names.
 */
#include "SeededHome.h"

#include "common/AwaitTask.h"
#include "common/CourtDeliverySite.h"
#include "common/CourtDocumentTexts.h"
#include "common/MessagesDatabaseFixture.h"
#include "common/SummonsPdfWriter.h"
#include "common/TestSupport.h"
#include "intake/MessagesDatabaseLocation.h"
#include "platform/bookmark/Bookmark.h"
#include "platform/calendar/CalendarAccountSettings.h"
#include "platform/core/DateFormats.h"
#include "store/CaseRootBookmarkStore.h"
#include "store/DeliveryStore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace {

struct SeededDocument {
    QString fileName;
    QString title;
    QStringList lines;
};

} // namespace

// Works on its own copy of the base, so the caller's environment stays as it was; a value already
// set there is replaced.
QProcessEnvironment SeededHome::environment(QProcessEnvironment base) const
{
    base.insert(QStringLiteral("HOME"), m_path);
    base.insert(QStringLiteral("XDG_DATA_HOME"), m_path + QStringLiteral("/.local/share"));
    base.insert(QStringLiteral("XDG_CONFIG_HOME"), m_path + QStringLiteral("/.config"));
    base.insert(QStringLiteral("XDG_CACHE_HOME"), m_path + QStringLiteral("/.cache"));
    base.insert(QStringLiteral("XDG_STATE_HOME"), m_path + QStringLiteral("/.local/state"));
    base.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A test process may carry these two in its environment; they are dropped so that the started
    // program does not inherit them.
    base.remove(QStringLiteral("TESSARUNE_RUNNING_TESTS"));
    base.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return base;
}

QString SeededHome::seed(const CalDAVAccount &calendarAccount) const
{
    // Counted from today's date in Shanghai, not the UTC date: at 20:00 UTC on 1 March it is
    // already 2 March there, so the hearing falls on 11 April.
    const QDate hearingDate =
        QDateTime::currentDateTimeUtc().toTimeZone(DeliveryStore::shanghaiCalendar()).date().addDays(40);
    const QMap<QString, QList<SeededDocument>> deliveries{
        {firstDelivery,
         {{QStringLiteral("complaint.pdf"), QStringLiteral("起诉状.pdf"),
           CourtDocumentTexts::notice(firstCaseNumber, QStringLiteral("民事起诉状副本"), QStringLiteral("原告张三与被告李四"))},
          {QStringLiteral("evidence.pdf"), QStringLiteral("举证通知书.pdf"),
           CourtDocumentTexts::notice(firstCaseNumber, QStringLiteral("举证通知书"), QStringLiteral("原告张三与被告李四"))},
          {QStringLiteral("summons.pdf"), QStringLiteral("传票.pdf"), CourtDocumentTexts::summons(firstCaseNumber, hearingDate)}}},
        {secondDelivery,
         {{QStringLiteral("notice.pdf"), QStringLiteral("应诉通知书.pdf"),
           CourtDocumentTexts::notice(secondCaseNumber, QStringLiteral("应诉通知书"), QStringLiteral("原告王五与被告赵六"))}}},
        {pastedDelivery,
         {{QStringLiteral("notice.pdf"), QStringLiteral("应诉通知书.pdf"),
           CourtDocumentTexts::notice(pastedCaseNumber, QStringLiteral("应诉通知书"), QStringLiteral("原告孙七与被告周八"))},
          {QStringLiteral("summons.pdf"), QStringLiteral("传票.pdf"), CourtDocumentTexts::summons(pastedCaseNumber, hearingDate)}}},
    };
    // The date shares one JSON object with the deliveries, so no delivery may be named
    // hearingDate: its list would replace the date.
    QJsonObject manifest{{QStringLiteral("hearingDate"), hearingDate.toString(Qt::ISODate)}};
    for (auto delivery = deliveries.cbegin(); delivery != deliveries.cend(); ++delivery) {
        const QString folder = siteFolder() + QLatin1Char('/') + delivery.key();
        if (!QDir().mkpath(folder))
            return QStringLiteral("cannot make ") + folder;
        QJsonArray documents;
        for (const SeededDocument &document : delivery.value()) {
            SummonsPdfWriter::writeTextLayer(folder + QLatin1Char('/') + document.fileName, document.lines);
            documents.append(QJsonObject{{QStringLiteral("file"), document.fileName},
                                         {QStringLiteral("title"), document.title}});
        }
        manifest.insert(delivery.key(), documents);
    }
    QFile manifestFile(siteFolder() + QStringLiteral("/deliveries.json"));
    if (!manifestFile.open(QIODevice::WriteOnly) || manifestFile.write(QJsonDocument(manifest).toJson()) < 0)
        return QStringLiteral("cannot write the court site's list");
    manifestFile.close();

    // mkpath makes the shared case root on the way and also succeeds for folders that exist, so
    // the bookmark below has a real folder to point to.
    if (!QDir().mkpath(firstCaseFolder()) || !QDir().mkpath(secondCaseFolder()) || !QDir().mkpath(pastedCaseFolder()))
        return QStringLiteral("cannot make the case folders");
    writeMessages(MessagesDatabaseLocation::defaultPath(), 0);

    // What a user who chose the case root and connected the calendar leaves in the settings.
    awaitTask(CaseRootBookmarkStore::standard().save(Bookmark::create(caseRoot())));
    QSettings settings;
    awaitTask(CalendarAccountSettings(settings).rememberAccount(calendarAccount, CalendarAuthorizationStatus::fullAccess));
    // QSettings holds writes back and may report a failed one only after a sync, so the status is
    // read after it.
    settings.sync();
    return settings.status() == QSettings::NoError ? QString() : QStringLiteral("cannot write the settings");
}

void SeededHome::writeMessages(const QString &path, qint64 rowIDOffset)
{
    QDir().mkpath(QFileInfo(path).path());
    MessagesDatabaseFixture database(path);
    // Both messages point to this handle by its ID, which the row offset leaves alone.
    database.addHandle(1, QStringLiteral("+8612368"));
    const auto at = [](int hour) {
        return qint64(DateFormats::secondsSinceReferenceDate(QDateTime(QDate(2024, 2, 20), QTime(hour, 0), QTimeZone::utc())));
    };
    // Offset 0 gives rows 1 and 2, offset 100 gives rows 101 and 102; dates and texts are the same
    // either way.
    database.addMessage({.rowID = 1 + rowIDOffset, .handleID = 1, .date = at(9),
                         .text = CourtDocumentTexts::message(firstCaseNumber, QStringLiteral("张三"), firstDelivery)});
    database.addMessage({.rowID = 2 + rowIDOffset, .handleID = 1, .date = at(10),
                         .text = CourtDocumentTexts::message(secondCaseNumber, QStringLiteral("王五"), secondDelivery)});
}

// A delivery that the manifest does not list still gets an entry, with an empty list of documents.
QMap<QString, QList<CourtSiteDocument>> SeededHome::courtDeliveries() const
{
    QMap<QString, QList<CourtSiteDocument>> deliveries;
    const QJsonObject manifest = QJsonDocument::fromJson(readTestFile(siteFolder() + QStringLiteral("/deliveries.json"))).object();
    // Goes through the known names rather than the manifest's keys, since hearingDate is a key
    // there too.
    for (const QString &delivery : {firstDelivery, secondDelivery, pastedDelivery}) {
        QList<CourtSiteDocument> documents;
        for (const QJsonValue &entry : manifest.value(delivery).toArray()) {
            const QString fileName = entry.toObject().value(QStringLiteral("file")).toString();
            documents.append({.fileName = fileName,
                              .title = entry.toObject().value(QStringLiteral("title")).toString(),
                              .bytes = readTestFile(siteFolder() + QLatin1Char('/') + delivery + QLatin1Char('/') + fileName)});
        }
        deliveries.insert(delivery, documents);
    }
    return deliveries;
}

// Only the date comes from the manifest; 14:30 is fixed here and means 06:30 UTC. A date that
// cannot be parsed gives an invalid QDateTime.
QDateTime SeededHome::hearingStart() const
{
    const QJsonObject manifest = QJsonDocument::fromJson(readTestFile(siteFolder() + QStringLiteral("/deliveries.json"))).object();
    return QDateTime(QDate::fromString(manifest.value(QStringLiteral("hearingDate")).toString(), Qt::ISODate),
                     QTime(14, 30), DeliveryStore::shanghaiCalendar());
}

QString SeededHome::pastedMessage()
{
    return CourtDocumentTexts::message(pastedCaseNumber, QStringLiteral("孙七"), pastedDelivery);
}
