/*
 * Builds the production wiring of the delivery store. live() fills one services struct, partly
 * inline and partly through the default factories below it, then moves that struct into a new
 * store. The calendar services are wired by hand because their two event stores must be separate
 * while using one credential store. The Shanghai time zone helper at the end stands apart from
 * this wiring and caches its result for the life of the process.
 */
#include "DeliveryStore.h"

#include "archive/ArchiveDirectoryAccessService.h"
#include "archive/ArchiveSourceResolver.h"
#include "archive/CaseDocumentArchiver.h"
#include "documents/CourtDocumentDownloadServicing.h"
#include "documents/NativeCourtDocumentDownloader.h"
#include "documents/NativeCourtMessagePDFRenderer.h"
#include "documents/NativeStagedPDFMerger.h"
#include "documents/NetworkCourtPDFFetcher.h"
#include "documents/OnDemandCourtManifestDiscoverer.h"
#include "documents/StagedPDFMerging.h"
#include "hearing/LiveCalendarPermissionService.h"
#include "hearing/LiveCourtSummonsRecognizer.h"
#include "hearing/LiveHearingCalendarService.h"
#include "platform/calendar/CalDAVEventStore.h"
#include "platform/calendar/DialogCalendarAccountPrompt.h"
#include "platform/calendar/KeychainCredentialStore.h"
#include "intake/MessagesDatabaseLocation.h"
#include "intake/SQLiteMessagesDataSource.h"
#include "matching/LocalCaseDirectoryDocumentEvidenceReader.h"
#include "model/JSONDeliveryTaskStore.h"
#include "model/JSONLAuditStore.h"
#include "model/JSONMessagesSyncCursorStore.h"

#include <QDir>
#include <QUrl>

std::unique_ptr<DeliveryStore> DeliveryStore::live()
{
    // The permission service and the calendar service never share an event store.
    const auto credentials = std::make_shared<KeychainCredentialStore>();
    const auto permissionEvents =
        std::make_shared<CalDAVEventStore>(credentials, std::make_shared<DialogCalendarAccountPrompt>());
    // The null argument leaves this event store without an account prompt; only the permission one
    // is given a dialog. What the two have in common is the credentials object.
    const auto calendarEvents = std::make_shared<CalDAVEventStore>(credentials, nullptr);
    // Designated initializers must follow the declaration order of the struct's fields, so a new
    // service goes at its declared position.
    DeliveryStoreServices services{
        .messagesDataSource = defaultMessagesDataSource(),
        .caseDirectoryIndexer = defaultCaseDirectoryIndexer(),
        .bookmarkStore = CaseRootBookmarkStore::standard(),
        .auditStore = std::make_shared<JSONLAuditStore>(),
        .taskStore = std::make_shared<JSONDeliveryTaskStore>(),
        .messagesCursorStore = std::make_shared<JSONMessagesSyncCursorStore>(),
        .documentDownloader = defaultDocumentDownloader(),
        .messagePDFRenderer = defaultMessagePDFRenderer(),
        .stagedPDFMerger = std::make_shared<NativeStagedPDFMerger>(),
        .caseDocumentArchiver = defaultCaseDocumentArchiver(),
        .archiveSourceResolver = defaultArchiveSourceResolver(),
        .archiveDirectoryAccess = std::make_shared<ArchiveDirectoryAccessService>(),
        .calendarPermissionService = std::make_shared<LiveCalendarPermissionService>(permissionEvents),
        .summonsRecognizer = std::make_shared<LiveCourtSummonsRecognizer>(30, 120000),
        .hearingCalendarService = std::make_shared<LiveHearingCalendarService>(
            calendarEvents, QStringLiteral("开庭"), std::make_shared<QSettings>(), QList<double>{-604800, -86400}),
        .localDataMaintenance = defaultLocalDataMaintenance(),
    };
    // The store starts with an empty task list and default safety settings. The services are moved
    // from here, so nothing after this line may read them.
    return std::make_unique<DeliveryStore>(QList<DeliveryTask>{}, AppSafetySettings{}, std::move(services), true);
}

std::shared_ptr<CourtMessageDataSource> DeliveryStore::defaultMessagesDataSource()
{
    // A default-constructed QSettings depends on the application's organization and application
    // names, so these must be set before this runs. The path is looked up once, when the data
    // source is built.
    return std::make_shared<SQLiteMessagesDataSource>(QUrl::fromLocalFile(MessagesDatabaseLocation::path(QSettings())));
}

CaseDirectoryIndexer DeliveryStore::defaultCaseDirectoryIndexer()
{
    auto reader = std::make_shared<LocalCaseDirectoryDocumentEvidenceReader>();
    // 31457280 is 30 × 1024 × 1024.
    reader->maximumFileSize = 31457280;
    reader->maximumTextPageCount = 5;
    reader->maximumTextLength = 60000;
    CaseDirectoryIndexer indexer;
    indexer.maximumDepth = 4;
    indexer.maximumDocumentDepth = 6;
    indexer.maximumContentDocumentsPerDirectory = 8;
    indexer.maximumOCRDocumentCount = 30;
    // The lambda copies the shared pointer, so the cache asks the same reader the indexer uses,
    // with the limits set above. This must stay before the move below: captured afterwards, the
    // pointer would be null and the signature call would dereference it.
    indexer.indexCache = std::make_shared<CaseDirectoryIndexCache>(
        CaseDirectoryIndexCache::defaultFileURL(), [reader] { return reader->readingSignature(); });
    indexer.documentEvidenceReader = std::move(reader);
    return indexer;
}

std::shared_ptr<CourtDocumentDownloadServicing> DeliveryStore::defaultDocumentDownloader()
{
    // One page session serves every download of the store.
    return std::make_shared<NativeCourtDocumentDownloader>(std::make_shared<OnDemandCourtManifestDiscoverer>(),
                                                           std::make_shared<NetworkCourtPDFFetcher>(),
                                                           SecurePDFStager());
}

std::shared_ptr<CourtMessagePDFRendering> DeliveryStore::defaultMessagePDFRenderer()
{
    return std::make_shared<NativeCourtMessagePDFRenderer>();
}

std::shared_ptr<CaseDocumentArchiving> DeliveryStore::defaultCaseDocumentArchiver()
{
    return std::make_shared<CaseDocumentArchiver>();
}

std::shared_ptr<ArchiveSourceResolving> DeliveryStore::defaultArchiveSourceResolver()
{
    return std::make_shared<ArchiveSourceResolver>();
}

LocalDataMaintenanceService DeliveryStore::defaultLocalDataMaintenance()
{
    return LocalDataMaintenanceService();
}

QTimeZone DeliveryStore::shanghaiCalendar()
{
    // The lambda runs once, on the first call, even if several threads arrive together; later
    // calls return copies of the stored zone.
    static const QTimeZone zone = [] {
        QTimeZone shanghai(QByteArrayLiteral("Asia/Shanghai"));
        // Qt yields an invalid zone when the system's time zone data lacks this ID.
        if (shanghai.isValid())
            return shanghai;
        // 28800 seconds is 8 × 3600, so 01:00 UTC reads as 09:00. A fixed offset has no daylight
        // saving transitions, so some historical dates can differ from the named zone.
        QTimeZone fixed(28800);
        // UTC is the last resort, which keeps the result valid but shows times eight hours earlier
        // than the fixed offset would.
        return fixed.isValid() ? fixed : QTimeZone::utc();
    }();
    return zone;
}
