#pragma once

#include "matching/CaseDirectoryIndexer.h"
#include "model/LocalDataMaintenanceService.h"
#include "store/CaseRootBookmarkStore.h"

#include <memory>
#include <optional>

class ArchiveDirectoryAccessServicing;
class ArchiveSourceResolving;
class CalendarPermissionServicing;
class CaseDirectoryBindingPersisting;
class CaseDocumentArchiving;
class CourtDocumentDownloadServicing;
class CourtMessageDataSource;
class CourtMessagePDFRendering;
class CourtSummonsRecognizing;
class DeliveryTaskPersisting;
class HearingCalendarServicing;
class JSONLAuditStore;
class MessagesSyncCursorPersisting;
class StagedPDFMerging;

// The services a store holds for its lifetime, in the order the store declares them. An absent
// Messages reader, downloader, message renderer, archiver, source resolver, maintenance service or audit
// store is replaced by the store's default; an absent binding store is chosen by the store.
struct DeliveryStoreServices {
    std::shared_ptr<CourtMessageDataSource> messagesDataSource {};
    CaseDirectoryIndexer caseDirectoryIndexer {};
    CaseRootBookmarkStore bookmarkStore {};
    std::shared_ptr<JSONLAuditStore> auditStore {};
    std::shared_ptr<DeliveryTaskPersisting> taskStore {};
    std::shared_ptr<CaseDirectoryBindingPersisting> caseDirectoryBindingStore {};
    std::shared_ptr<MessagesSyncCursorPersisting> messagesCursorStore {};
    std::shared_ptr<CourtDocumentDownloadServicing> documentDownloader {};
    std::shared_ptr<CourtMessagePDFRendering> messagePDFRenderer {};
    std::shared_ptr<StagedPDFMerging> stagedPDFMerger {};
    std::shared_ptr<CaseDocumentArchiving> caseDocumentArchiver {};
    std::shared_ptr<ArchiveSourceResolving> archiveSourceResolver {};
    std::shared_ptr<ArchiveDirectoryAccessServicing> archiveDirectoryAccess {};
    std::shared_ptr<CalendarPermissionServicing> calendarPermissionService {};
    std::shared_ptr<CourtSummonsRecognizing> summonsRecognizer {};
    std::shared_ptr<HearingCalendarServicing> hearingCalendarService {};
    std::optional<LocalDataMaintenanceService> localDataMaintenance {};
};
