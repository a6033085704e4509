#pragma once

#include "model/CourtRemoteDocument.h"

#include <QCoroTask>
#include <QList>
#include <QUrl>

#include <stop_token>

// Finds the documents a court delivery page serves.
class CourtDocumentManifestDiscovering
{
public:
    virtual ~CourtDocumentManifestDiscovering() = default;
    // `pageURL` is a link the delivery-link check accepted. The documents come in display order.
    // Throws CourtDownloadError; a stop request ends the page session with `cancelled`.
    virtual QCoro::Task<QList<CourtRemoteDocument>> discoverDocuments(QUrl pageURL, std::stop_token stopToken) = 0;
};
