// The entry point of the court page module (see OnDemandCourtManifestDiscoverer): built into the module
// alone, with the WebEngine discoverer and the browser engine it links.

#include "documents/OnDemandCourtManifestDiscoverer.h"
#include "documents/WebEngineCourtManifestDiscoverer.h"

extern "C" Q_DECL_EXPORT CourtDocumentManifestDiscovering *
tessaruneCreateCourtManifestDiscoverer(const WebEngineCourtManifestDiscovererConfiguration &configuration)
{
    static_assert(std::is_same_v<decltype(&tessaruneCreateCourtManifestDiscoverer),
                                 OnDemandCourtManifestDiscoverer::Factory>);
    return new WebEngineCourtManifestDiscoverer(configuration);
}
