#include "DeliveryStore.h"

#include "archive/ArchiveDirectoryAccessServicing.h"
#include "archive/ArchiveSourceResolving.h"
#include "archive/CaseDocumentArchiving.h"
#include "documents/CourtDocumentDownloadServicing.h"
#include "documents/StagedPDFMerging.h"
#include "hearing/CalendarPermissionServicing.h"
#include "hearing/HearingCalendarServicing.h"
#include "hearing/LiveCourtSummonsRecognizer.h"
#include "intake/SQLiteMessagesDataSource.h"
#include "matching/LocalCaseDirectoryDocumentEvidenceReader.h"
#include "model/JSONDeliveryTaskStore.h"
#include "model/JSONLAuditStore.h"
#include "model/JSONMessagesSyncCursorStore.h"

#include <QDir>
#include <QUrl>

std::unique_ptr<DeliveryStore> DeliveryStore::live()
{
    DeliveryStoreServices services{
        .messagesDataSource = defaultMessagesDataSource(),
        .caseDirectoryIndexer = defaultCaseDirectoryIndexer(),
        .bookmarkStore = CaseRootBookmarkStore::standard(),
        .auditStore = std::make_shared<JSONLAuditStore>(),
        .taskStore = std::make_shared<JSONDeliveryTaskStore>(),
        .messagesCursorStore = std::make_shared<JSONMessagesSyncCursorStore>(),
        .documentDownloader = defaultDocumentDownloader(),
        .messagePDFRenderer = defaultMessagePDFRenderer(),
        .caseDocumentArchiver = defaultCaseDocumentArchiver(),
        .archiveSourceResolver = defaultArchiveSourceResolver(),
        .summonsRecognizer = std::make_shared<LiveCourtSummonsRecognizer>(30, 120000),
        .localDataMaintenance = defaultLocalDataMaintenance(),
    };
    return std::make_unique<DeliveryStore>(QList<DeliveryTask>{}, AppSafetySettings{}, std::move(services), true);
}

std::shared_ptr<CourtMessageDataSource> DeliveryStore::defaultMessagesDataSource()
{
    return std::make_shared<SQLiteMessagesDataSource>(
        QUrl::fromLocalFile(QDir::homePath() + QStringLiteral("/Library/Messages/chat.db")));
}

CaseDirectoryIndexer DeliveryStore::defaultCaseDirectoryIndexer()
{
    auto reader = std::make_shared<LocalCaseDirectoryDocumentEvidenceReader>();
    reader->maximumFileSize = 31457280;
    reader->maximumTextPageCount = 5;
    reader->maximumTextLength = 60000;
    CaseDirectoryIndexer indexer;
    indexer.maximumDepth = 4;
    indexer.maximumDocumentDepth = 6;
    indexer.maximumContentDocumentsPerDirectory = 8;
    indexer.maximumOCRDocumentCount = 30;
    indexer.documentEvidenceReader = std::move(reader);
    return indexer;
}

std::shared_ptr<CourtDocumentDownloadServicing> DeliveryStore::defaultDocumentDownloader()
{
    return {};
}

std::shared_ptr<CourtMessagePDFRendering> DeliveryStore::defaultMessagePDFRenderer()
{
    return {};
}

std::shared_ptr<CaseDocumentArchiving> DeliveryStore::defaultCaseDocumentArchiver()
{
    return {};
}

std::shared_ptr<ArchiveSourceResolving> DeliveryStore::defaultArchiveSourceResolver()
{
    return {};
}

LocalDataMaintenanceService DeliveryStore::defaultLocalDataMaintenance()
{
    return LocalDataMaintenanceService();
}

QTimeZone DeliveryStore::shanghaiCalendar()
{
    static const QTimeZone zone = [] {
        QTimeZone shanghai(QByteArrayLiteral("Asia/Shanghai"));
        if (shanghai.isValid())
            return shanghai;
        QTimeZone fixed(28800);
        return fixed.isValid() ? fixed : QTimeZone::utc();
    }();
    return zone;
}
