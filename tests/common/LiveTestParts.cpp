/*
 * Fills a service bundle for tests: the caller's file-related services are kept, and the download,
 * archive, summons and calendar services are built around the test's site, folder and account. The
 * parts that stage, merge, archive and resolve PDFs are given the same staging folder, so what one
 * leaves there is within reach of the next. The calendar side uses two event stores that meet only
 * in the shared credentials and settings.
 */
#include "LiveTestParts.h"

#include "CourtDeliverySite.h"

#include "archive/ArchiveDirectoryAccessService.h"
#include "archive/ArchiveSourceResolver.h"
#include "archive/CaseDocumentArchiver.h"
#include "documents/NativeCourtDocumentDownloader.h"
#include "documents/NativeCourtMessagePDFRenderer.h"
#include "documents/NativeStagedPDFMerger.h"
#include "documents/NetworkCourtPDFFetcher.h"
#include "documents/WebEngineCourtManifestDiscoverer.h"
#include "hearing/LiveCalendarPermissionService.h"
#include "hearing/LiveCourtSummonsRecognizer.h"
#include "hearing/LiveHearingCalendarService.h"
#include "platform/calendar/CalDAVEventStore.h"

using namespace std::chrono_literals;

DeliveryStoreServices LiveTestParts::services(DeliveryStoreServices files) const
{
    // The site is dereferenced below without another check, and Q_ASSERT vanishes from release
    // builds, so the caller must set it; it must also outlive this call.
    Q_ASSERT(site != nullptr);
    const CalDAVStoreOptions calendarOptions{.settings = calendarSettings,
                                             .iCloudDomain = calendarDomain,
                                             .timeoutMilliseconds = calendarTimeoutMilliseconds};
    // The permission service and the calendar service never share an event store.
    const auto permissionEvents = std::make_shared<CalDAVEventStore>(credentials, accountPrompt, calendarOptions);
    // This store is given no prompt, so only the permission store can ask for an account.
    const auto calendarEvents = std::make_shared<CalDAVEventStore>(credentials, nullptr, calendarOptions);

    // Members not assigned below keep what the caller put in.
    DeliveryStoreServices services = std::move(files);
    // Page discovery, PDF fetching and the link policy take their hosts from the same site and
    // must agree, or a link accepted by one would name a host unknown to another. The discoverer
    // gets the certificate's digest, the fetcher a TLS configuration and the site's proxy.
    services.documentDownloader = std::make_shared<NativeCourtDocumentDownloader>(
        std::make_shared<WebEngineCourtManifestDiscoverer>(
            WebEngineCourtManifestDiscovererConfiguration{.hosts = site->hosts(),
                                                          .clickInterval = 300ms,
                                                          .quietPeriod = 1000ms,
                                                          .hardLimit = 20s,
                                                          .pinnedTestCertificateSha256 = site->certificateSha256()}),
        std::make_shared<NetworkCourtPDFFetcher>(NetworkCourtPDFFetcherConfiguration{
            .hosts = site->hosts(), .tlsConfiguration = site->clientConfiguration(), .proxy = site->proxy()}),
        SecurePDFStager(stagingFolder), CourtLinkPolicy(site->hosts()));
    services.messagePDFRenderer = std::make_shared<NativeCourtMessagePDFRenderer>(SecurePDFStager(stagingFolder));
    services.stagedPDFMerger = std::make_shared<NativeStagedPDFMerger>(stagingFolder);
    services.caseDocumentArchiver = std::make_shared<CaseDocumentArchiver>(stagingFolder);
    services.archiveSourceResolver = std::make_shared<ArchiveSourceResolver>(stagingFolder);
    services.archiveDirectoryAccess = std::make_shared<ArchiveDirectoryAccessService>();
    services.calendarPermissionService = std::make_shared<LiveCalendarPermissionService>(permissionEvents);
    services.summonsRecognizer = std::make_shared<LiveCourtSummonsRecognizer>(30, 120000);
    // Takes the same settings object as the event stores, so a change made through one is seen by
    // the others.
    services.hearingCalendarService = std::make_shared<LiveHearingCalendarService>(
        calendarEvents, QStringLiteral("开庭"), calendarSettings, QList<double>{-604800, -86400});
    return services;
}
