/*
 * Prepares a delivery store with one task for each state the screens have to show, backed by real
 * PDF files and by stores in the fixture's own folder. The helpers at the top build a plain task
 * and then match, stage or file it; the constructor collects the results and remembers each id in
 * m_tasks. The tasks then move into the store, and only after that are the download and archive
 * failures produced, by running the store's own operations on two of them. The destructor waits
 * for remaining work.
 */
#include "UiStoreFixture.h"

#include "common/AwaitTask.h"
#include "documents/CourtDocumentDownloadServicing.h"
#include "documents/SecurePDFStager.h"
#include "intake/SQLiteMessagesDataSource.h"
#include "model/CourtDownloadError.h"
#include "model/JSONDeliveryTaskStore.h"
#include "model/JSONLAuditStore.h"
#include "model/JSONMessagesSyncCursorStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QSettings>
#include <QUrl>

namespace {

// The court's site cannot be reached from here: every download fails as a network failure would.
class UnreachableCourtDownloader final : public CourtDocumentDownloadServicing
{
public:
    QCoro::Task<CourtDocumentDownloadResult> downloadDocuments(QString, QUuid) override
    {
        throw CourtDownloadError::network(QStringLiteral("无法连接法院送达平台"));
        // Never reached, but its co_return is what makes this function a coroutine. The exception
        // is therefore held in the task and thrown where the task is awaited, as a failed request
        // would be; without this line it would escape from the call itself.
        co_return {};
    }
};

// One source for the link, so that a task's address and the address in its message text agree.
QString deliveryLink()
{
    return QStringLiteral("https://zxfw.court.gov.cn/zxfw/#/pagesAjkj/app/wssd/index?qdbh=0123456789abcdef0123456789ABCDEF"
                          "&sdbh=fedcba9876543210FEDCBA9876543210&sdsin=00112233445566778899aabbccddeeff");
}

// The minute keeps the tasks apart: 4 gives message id 1004 and receipt at 09:04 UTC. It has to
// stay between 0 and 59 to be a valid time, and different for each task if ids and order are to be
// distinct.
DeliveryTask makeTask(int minute, DeliveryTaskStatus status, const QString &caseNumber)
{
    return DeliveryTask{
        .id = QUuid::createUuid(),
        .messageID = 1000 + minute,
        .receivedAt = QDateTime(QDate(2024, 5, 6), QTime(9, minute), QTimeZone::utc()),
        .sender = QStringLiteral("12368"),
        .courtName = QStringLiteral("北京市朝阳区人民法院"),
        .caseNumber = caseNumber,
        .partyNames = QStringList{QStringLiteral("张三"), QStringLiteral("北京某某科技有限公司")},
        .originalURL = deliveryLink(),
        .sourceMessageBody = QStringLiteral("【北京市朝阳区人民法院】张三，本院受理%1一案，向您送达相关文书，"
                                            "请点击链接查收：%2")
                                 .arg(caseNumber, deliveryLink()),
        .status = status,
    };
}

// A one-page PDF naming the file, written where the task's documents live.
DeliveryDocument writePdf(const QString &folder, const QString &name)
{
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    {
        // The inner block ends the painter first and the writer after it, which completes the
        // file. The hash below would otherwise be taken from an unfinished PDF.
        QPdfWriter writer(path);
        writer.setTitle(name);
        QPainter painter(&writer);
        painter.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 14));
        painter.drawText(QPointF(600, 1200), name);
    }
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    // The hash is that of the bytes on disk, so the document agrees with its file if something
    // checks it.
    return DeliveryDocument{
        .id = QUuid::createUuid(),
        .name = name,
        .sha256 = QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()),
        .localPath = path,
    };
}

// The folder is named by the task's id, in lower case and without braces, below the stager's
// default root. The id must therefore be set before anything is staged.
QString stagingFolder(const QUuid &taskID)
{
    return SecurePDFStager::defaultRootPath() + QLatin1Char('/') + taskID.toString(QUuid::WithoutBraces).toLower();
}

// Creates the folder as well as recording it, so that the match points to a directory that exists.
void matchToFolder(DeliveryTask &task, const QString &caseFolder)
{
    QDir().mkpath(caseFolder);
    task.matchedCasePath = caseFolder;
    task.matchBasis = CaseMatchBasis::caseNumber;
}

void stage(DeliveryTask &task, const QStringList &names)
{
    for (const QString &name : names)
        task.documents.append(writePdf(stagingFolder(task.id), name));
    task.summons = QList<CourtSummonsInformation>(); // read, as a finished download's are: none among them
}

// Puts the task in the state an archive leaves behind: the same documents as source, as filed
// files and in one directory record. The PDFs are written straight into the case folder and
// task.documents stays empty, so nothing looks staged. The filing time is an hour after receipt,
// so a task received at 09:08 was filed at 10:08 UTC.
void file(DeliveryTask &task, const QString &caseFolder, const QStringList &names)
{
    matchToFolder(task, caseFolder);
    QList<DeliveryDocument> filed;
    for (const QString &name : names)
        filed.append(writePdf(caseFolder, name));
    task.archiveSourceDocuments = filed;
    task.filedDocuments = filed;
    task.archiveDirectoryRecords = QList<CaseArchiveDirectoryRecord>{{
        .id = QUuid::createUuid(),
        .directoryPath = caseFolder,
        .documents = filed,
        .filedAt = task.receivedAt.addSecs(3600),
        .operation = CaseArchiveOperation::initialArchive,
    }};
    task.archiveAuditComplete = true;
}

} // namespace

// The order matters: tasks and their files first, then the data folder and services, then the
// store, and the two failures last, since they need a running store.
UiStoreFixture::UiStoreFixture(CaseNumbers caseNumbers)
{
    const QString root = caseRoot();
    // The longest form a court writes: a four-digit court code and a five-digit serial.
    const auto number = [caseNumbers](int serial) {
        // The longest form moves serial 101 to 12101 and so gives it five digits; otherwise it
        // stays 101. The folder names use the same function, so a task and its folder always carry
        // the same number.
        return QStringLiteral("（2024）京0105民初%1号").arg(caseNumbers == CaseNumbers::longest ? 12000 + serial : serial);
    };
    QList<DeliveryTask> tasks;
    // The id is copied out before the task is moved into the list. Tests reach a task through this
    // id, as the list itself is later handed to the store.
    const auto add = [&tasks](QUuid &id, DeliveryTask task) {
        id = task.id;
        tasks.append(std::move(task));
    };

    add(m_tasks.pendingReviewNoMatch, [&number] {
        DeliveryTask task = makeTask(1, DeliveryTaskStatus::pendingReview, number(101));
        task.reviewReason = QStringLiteral("未找到匹配的案件目录，请选择案件或补充当事人。");
        return task;
    }());
    add(m_tasks.pendingReviewParties, [&number] {
        DeliveryTask task = makeTask(2, DeliveryTaskStatus::pendingReview, number(102));
        task.partyNames.reset();
        task.reviewReason = QStringLiteral("短信未列出当事人，无法按当事人核对案件目录。");
        return task;
    }());
    add(m_tasks.pendingReviewPasted, [&number] {
        DeliveryTask task = makeTask(3, DeliveryTaskStatus::pendingReview, number(103));
        // A pasted message has no place among the received ones, so the id 1003 from makeTask is
        // replaced by a negative one.
        task.messageID = -3;
        task.source = DeliveryTaskSource::pastedText;
        task.reviewReason = QStringLiteral("粘贴的短信需要确认案件目录。");
        return task;
    }());
    add(m_tasks.readyToDownload, [&root, &number] {
        DeliveryTask task = makeTask(4, DeliveryTaskStatus::readyToDownload, number(104));
        matchToFolder(task, root + QLatin1Char('/') + number(104) + QStringLiteral(" 张三诉某某科技"));
        return task;
    }());
    add(m_tasks.downloadFailed, [&root, &number] {
        // Starts out ready like the task before it. Its failure comes from the download run at the
        // end of the constructor.
        DeliveryTask task = makeTask(5, DeliveryTaskStatus::readyToDownload, number(105));
        matchToFolder(task, root + QLatin1Char('/') + number(105) + QStringLiteral(" 李四诉王五"));
        return task;
    }());
    add(m_tasks.downloaded, [&root, &number] {
        DeliveryTask task = makeTask(6, DeliveryTaskStatus::downloaded, number(106));
        matchToFolder(task, root + QLatin1Char('/') + number(106) + QStringLiteral(" 赵六诉某某公司"));
        stage(task, {QStringLiteral("起诉状副本.pdf"), QStringLiteral("应诉通知书.pdf")});
        return task;
    }());
    add(m_tasks.archiveFailed, [&root, &number] {
        // Starts as a downloaded task with a staged file. The archive failure is recorded once the
        // store exists.
        DeliveryTask task = makeTask(7, DeliveryTaskStatus::downloaded, number(107));
        matchToFolder(task, root + QLatin1Char('/') + number(107) + QStringLiteral(" 孙七诉周八"));
        stage(task, {QStringLiteral("举证通知书.pdf")});
        return task;
    }());
    add(m_tasks.completed, [&root, &number] {
        DeliveryTask task = makeTask(8, DeliveryTaskStatus::completed, number(108));
        file(task, root + QLatin1Char('/') + number(108) + QStringLiteral(" 吴九诉郑十"),
             {QStringLiteral("民事判决书.pdf")});
        return task;
    }());
    add(m_tasks.completedWithHearing, [&root, &number] {
        DeliveryTask task = makeTask(9, DeliveryTaskStatus::completed, number(109));
        const QString folder = root + QLatin1Char('/') + number(109) + QStringLiteral(" 张三诉某某科技");
        file(task, folder, {QStringLiteral("传票.pdf"), QStringLiteral("起诉状副本.pdf")});
        // file() keeps the order of the names, so the first filed document is the summons.
        // Changing the order of the list above would attach the hearing to the wrong PDF.
        const DeliveryDocument summonsDocument = task.filedDocuments->constFirst();
        // The summons takes its id, name and path from the filed document, and the calendar record
        // below refers to the same id, so all three belong together. The start is twelve days from
        // today, which keeps the hearing upcoming whenever the tests run.
        const CourtSummonsInformation summons{
            .id = summonsDocument.id,
            .documentName = summonsDocument.name,
            .sourcePDFPath = summonsDocument.localPath,
            .textSource = SummonsTextSource::embeddedText,
            .caseNumber = task.caseNumber,
            .cause = QStringLiteral("买卖合同纠纷"),
            .summonedPerson = QStringLiteral("张三"),
            .hearingPurpose = QStringLiteral("开庭审理"),
            .startAt = QDateTime(QDate::currentDate().addDays(12), QTime(9, 30), QTimeZone("Asia/Shanghai")),
            .venue = QStringLiteral("第十二法庭"),
            .courtName = task.courtName,
            .judge = QStringLiteral("王法官"),
            .clerk = QStringLiteral("李书记员"),
            .phone = QStringLiteral("010-12345678"),
            .courtAddress = QStringLiteral("北京市朝阳区某某路1号"),
        };
        task.summons = QList<CourtSummonsInformation>{summons};
        // Written two hours after receipt, an hour after the filing: received 09:09, filed 10:09,
        // written 11:09 UTC. Unlike HearingTaskBuilder's record, this one names its calendar and
        // source.
        task.hearingCalendarRecords = QList<HearingCalendarRecord>{{
            .summonsID = summons.id,
            .documentName = summons.documentName,
            .status = HearingCalendarWriteStatus::created,
            .detail = QStringLiteral("已写入“开庭”日历"),
            .eventIdentifier = QStringLiteral("fixture-event-109"),
            .calendarName = QStringLiteral("开庭"),
            .calendarSource = QStringLiteral("iCloud"),
            .processedAt = HearingCalendarRecord::wholeSecond(task.receivedAt.addSecs(7200)),
        }};
        return task;
    }());
    add(m_tasks.preliminarilyIgnored, [&number] {
        // Ignored with no link to download from and a message text to match. The missing
        // finalIgnoredAt is what separates it from the next task, which has the same status.
        DeliveryTask task = makeTask(10, DeliveryTaskStatus::ignored, number(110));
        task.originalURL.reset();
        task.sourceMessageBody = QStringLiteral("【北京市朝阳区人民法院】您好，您的案件已立案，请关注后续通知。");
        return task;
    }());
    add(m_tasks.finallyIgnored, [&number] {
        DeliveryTask task = makeTask(11, DeliveryTaskStatus::ignored, number(111));
        task.originalURL.reset();
        // On the day after receipt, so the decision follows the message in time.
        task.finalIgnoredAt = QDateTime(QDate(2024, 5, 7), QTime(10, 0), QTimeZone::utc());
        return task;
    }());

    const QString data = dataFolder();
    QDir().mkpath(data);
    // The settings go to an ini file in the fixture's folder, so tests neither read nor change the
    // user's own.
    const auto defaults = std::make_shared<QSettings>(folder() + QStringLiteral("/defaults.ini"), QSettings::IniFormat);
    // The logs, tasks and cursor are kept under the data folder created above, and the downloader
    // is the one that fails each time, so no test reaches the court's site.
    DeliveryStoreServices services{
        .messagesDataSource = std::make_shared<SQLiteMessagesDataSource>(
            QUrl::fromLocalFile(folder() + QStringLiteral("/chat.db"))),
        .caseDirectoryIndexer = DeliveryStore::defaultCaseDirectoryIndexer(),
        .bookmarkStore = CaseRootBookmarkStore{.defaults = defaults},
        .auditStore = std::make_shared<JSONLAuditStore>(data + QStringLiteral("/audit-events-v1.jsonl")),
        .taskStore = std::make_shared<JSONDeliveryTaskStore>(data + QStringLiteral("/delivery-tasks-v1.json")),
        .messagesCursorStore =
            std::make_shared<JSONMessagesSyncCursorStore>(data + QStringLiteral("/messages-sync-cursor-v1.json")),
        .documentDownloader = std::make_shared<UnreachableCourtDownloader>(),
        .localDataMaintenance = LocalDataMaintenanceService(data, SecurePDFStager::defaultRootPath()),
    };
    // From here on the local list is moved from; the tasks live in the store and are addressed by
    // the ids in m_tasks.
    m_store = std::make_unique<DeliveryStore>(std::move(tasks), AppSafetySettings{}, std::move(services), false);

    // The two failures come from the store's own workflows, so they read as the screens will meet them.
    awaitTask(m_store->download(m_tasks.downloadFailed));
    awaitTask(m_store->recordArchiveFailure(m_tasks.archiveFailed, QStringLiteral("归档失败：案件目录中已有同名文件。"),
                                            CaseArchiveFailureCategory::transient,
                                            QStringLiteral("归档时发现同名文件，未覆盖。")));
}

UiStoreFixture::~UiStoreFixture()
{
    // Work a view started (a download, the archive after it) ends before the store goes.
    awaitTask(m_store->drained());
}

QString UiStoreFixture::caseRoot() const
{
    return folder() + QStringLiteral("/案件");
}

QString UiStoreFixture::dataFolder() const
{
    return folder() + QStringLiteral("/泰萨伦");
}
