/*
 * Sets up, in one temporary folder, the files, settings and local servers a DeliveryStore needs,
 * and builds stores on them. The constructor brings the parts up in order and stops at the first
 * failure, keeping its reason; parts not yet made stay null, so startFailure() has to be read
 * before the rest is used. A store's local files come from localFiles(), and makeStore() joins
 * them with the court site, credentials, account prompt and settings held here. Stores made one
 * after another therefore share files and logins, as launches of one installation do.
 */
#include "EndToEndParts.h"

#include "common/CourtDocumentTexts.h"
#include "common/CourtSiteProxyFactory.h"
#include "common/LiveTestParts.h"
#include "common/SummonsPdfWriter.h"
#include "common/TestSupport.h"
#include "intake/SQLiteMessagesDataSource.h"
#include "model/JSONDeliveryTaskStore.h"
#include "model/JSONLAuditStore.h"
#include "model/JSONMessagesSyncCursorStore.h"
#include "platform/core/DateFormats.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QNetworkProxyFactory>
#include <QUrl>

namespace {

// Each identifier goes both into a message's text and into the court site's map as a key, so the
// two must stay equal for a message to lead to its documents.
const QString newDelivery = QStringLiteral("e2e-new");
const QString pastedDelivery = QStringLiteral("e2e-pasted");

// The PDF stays in the folder after its bytes are read, so it is one of the entries that
// tree(root()) reports.
QByteArray textLayerPDF(const QString &folder, const QString &name, const QStringList &lines)
{
    const QString path = folder + QLatin1Char('/') + name;
    SummonsPdfWriter::writeTextLayer(path, lines);
    return readTestFile(path);
}

} // namespace

// Members are initialised in declaration order: m_folder comes before m_defaults, so root()
// already has its path here. The hearing day counts from today in Shanghai: at 20:00 UTC on 1
// March 2024 it is already 2 March there, and 40 days on is 11 April.
EndToEndParts::EndToEndParts(CalDAVServerKind calendarServer)
    : m_hearingDate(QDateTime::currentDateTimeUtc().toTimeZone(DeliveryStore::shanghaiCalendar()).date().addDays(40))
    , m_defaults(std::make_shared<QSettings>(root() + QStringLiteral("/defaults.ini"), QSettings::IniFormat))
{
    if (!m_folder.isValid()) {
        m_startFailure = QStringLiteral("no temporary folder");
        return;
    }
    if (!isInstalled(calendarServer)) {
        m_startFailure = QString::fromLatin1(nameOf(calendarServer))
                         + QStringLiteral(" is not installed (scripts/install-deps installs it)");
        return;
    }
    m_calendarServer = makeCalDAVTestServer(calendarServer);
    m_startFailure = m_calendarServer->start();
    if (!m_startFailure.isEmpty())
        return;
    // The address and login are read after start() has succeeded; on an earlier return m_prompt
    // stays null.
    m_prompt = std::make_shared<FakeAccountPrompt>(CalDAVAccount{.serverURL = m_calendarServer->baseURL(),
                                                                 .userName = m_calendarServer->userName(),
                                                                 .password = m_calendarServer->password()});

    const QString pdfFolder = root() + QStringLiteral("/pdf");
    QDir().mkpath(pdfFolder);
    // The title, not the fileName, is the name the tests expect in the case folder: "summons.pdf"
    // is filed as "传票.pdf".
    m_site = std::make_unique<CourtDeliverySite>(QMap<QString, QList<CourtSiteDocument>>{
        {newDelivery,
         {{.fileName = QStringLiteral("complaint.pdf"),
           .title = QStringLiteral("起诉状.pdf"),
           .bytes = textLayerPDF(pdfFolder, QStringLiteral("complaint.pdf"),
                                 CourtDocumentTexts::notice(newCaseNumber, QStringLiteral("民事起诉状副本"), QStringLiteral("原告张三与被告李四")))},
          {.fileName = QStringLiteral("summons.pdf"),
           .title = QStringLiteral("传票.pdf"),
           .bytes = textLayerPDF(pdfFolder, QStringLiteral("summons.pdf"), CourtDocumentTexts::summons(newCaseNumber, m_hearingDate))}}},
        {pastedDelivery,
         {{.fileName = QStringLiteral("notice.pdf"),
           .title = QStringLiteral("举证通知书.pdf"),
           .bytes = textLayerPDF(pdfFolder, QStringLiteral("notice.pdf"),
                                 CourtDocumentTexts::notice(pastedCaseNumber, QStringLiteral("举证通知书"), QStringLiteral("原告王五与被告赵六")))}}},
    });
    if (!m_site->isValid()) {
        m_startFailure = QStringLiteral("the court site could not start");
        return;
    }
    // The factory applies to the whole process and Qt takes ownership of it, so two EndToEndParts
    // alive at once would replace each other's proxy.
    QNetworkProxyFactory::setApplicationProxyFactory(new CourtSiteProxyFactory(m_site->proxy()));

    // mkpath also creates the case root above the two folders, so the link made next has an
    // existing target.
    QDir().mkpath(newCaseFolder());
    QDir().mkpath(pastedCaseFolder());
    QFile::link(caseRoot(), linkedCaseRoot());

    m_messages = std::make_unique<MessagesDatabaseFixture>(root() + QStringLiteral("/chat.db"));
    m_messages->addHandle(1, QStringLiteral("+8612368"));
    // The message's date is fixed, while the hearing day moves with the clock; handleID refers to
    // the handle added just above.
    m_messages->addMessage({.rowID = 1,
                            .handleID = 1,
                            .date = qint64(DateFormats::secondsSinceReferenceDate(
                                QDateTime(QDate(2024, 2, 20), QTime(9, 0), QTimeZone::utc()))),
                            .text = CourtDocumentTexts::message(newCaseNumber, QStringLiteral("张三"), newDelivery)});
}

EndToEndParts::~EndToEndParts()
{
    // This runs before the members are destroyed, so the factory is gone before the site whose
    // proxy it was given. It is harmless after a constructor that returned early.
    QNetworkProxyFactory::setApplicationProxyFactory(nullptr);
}

std::unique_ptr<DeliveryStore> EndToEndParts::makeStore() const
{
    return makeStore(localFiles());
}

// Each call creates new store objects on the same paths, so what one store wrote can be read by
// the next, while nothing is shared in memory except m_defaults.
DeliveryStoreServices EndToEndParts::localFiles() const
{
    const QString data = dataFolder();
    return DeliveryStoreServices{
        .messagesDataSource = std::make_shared<SQLiteMessagesDataSource>(
            QUrl::fromLocalFile(root() + QStringLiteral("/chat.db"))),
        .caseDirectoryIndexer = DeliveryStore::defaultCaseDirectoryIndexer(),
        .bookmarkStore = CaseRootBookmarkStore{.defaults = m_defaults},
        .auditStore = std::make_shared<JSONLAuditStore>(data + QStringLiteral("/audit-events-v1.jsonl")),
        .taskStore = std::make_shared<JSONDeliveryTaskStore>(taskFile()),
        .messagesCursorStore =
            std::make_shared<JSONMessagesSyncCursorStore>(data + QStringLiteral("/messages-sync-cursor-v1.json")),
        .localDataMaintenance = LocalDataMaintenanceService(data, stagingFolder()),
    };
}

std::unique_ptr<DeliveryStore> EndToEndParts::makeStore(const DeliveryStoreServices &files) const
{
    const LiveTestParts parts{.site = m_site.get(),
                              .stagingFolder = stagingFolder(),
                              .credentials = m_credentials,
                              .accountPrompt = m_prompt,
                              .calendarSettings = m_defaults};
    return std::make_unique<DeliveryStore>(QList<DeliveryTask>{}, AppSafetySettings{}, parts.services(files), true);
}

QString EndToEndParts::pastedMessage()
{
    return CourtDocumentTexts::message(pastedCaseNumber, QStringLiteral("王五"), pastedDelivery);
}

QDateTime EndToEndParts::hearingStart() const
{
    // The summons is given only the date, so its time is repeated here and must match the text;
    // 14:30 in Shanghai is 06:30 UTC.
    return QDateTime(m_hearingDate, QTime(14, 30), DeliveryStore::shanghaiCalendar());
}

QString EndToEndParts::bodyOnlyNotice() const
{
    // The arg() calls bind to the last literal alone, before the joining, so the case number is
    // not searched for place markers. Month and day are not padded: 11 April 2024 reads
    // "2024年4月11日9时30分".
    return QStringLiteral("【北京市朝阳区人民法院】王五：你好，原告王五诉被告赵六民间借贷纠纷一案（") + pastedCaseNumber
           + QStringLiteral("），本院定于%1年%2月%3日9时30分在本院第三法庭开庭审理，请准时到庭。")
                 .arg(m_hearingDate.year())
                 .arg(m_hearingDate.month())
                 .arg(m_hearingDate.day());
}

QDateTime EndToEndParts::bodyOnlyHearingStart() const
{
    return QDateTime(m_hearingDate, QTime(9, 30), DeliveryStore::shanghaiCalendar());
}

QList<QByteArray> EndToEndParts::calendarEvents() const
{
    QList<QByteArray> events;
    for (const QString &collection : m_calendarServer->collections())
        events.append(m_calendarServer->storedEvents(collection));
    return events;
}

QMap<QString, QString> EndToEndParts::tree(const QString &folder)
{
    // The map sorts by relative path, so two trees compare equal whatever order the walk took.
    // Hidden and system entries are included so that leftovers such as dot files count as a
    // change.
    QMap<QString, QString> entries;
    QDirIterator walk(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        const QFileInfo info = walk.fileInfo();
        const QString name = QDir(folder).relativeFilePath(path);
        // Links are tested first because isDir() follows them: the link to the case root would
        // otherwise read as "folder". The walk does not descend into links either, so it stays a
        // single entry.
        if (info.isSymLink())
            entries.insert(name, QStringLiteral("link"));
        else if (info.isDir())
            entries.insert(name, QStringLiteral("folder"));
        else
            entries.insert(name, QString::fromLatin1(
                                     QCryptographicHash::hash(readTestFile(path), QCryptographicHash::Sha256).toHex()));
    }
    return entries;
}
