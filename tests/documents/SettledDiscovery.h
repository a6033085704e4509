#pragma once

#include "model/CourtDownloadError.h"
#include "model/CourtRemoteDocument.h"

#include <QCoroTask>
#include <QList>

#include <variant>

using DiscoveredDocuments = QList<CourtRemoteDocument>;
using DiscoveryResult = std::variant<DiscoveredDocuments, CourtDownloadError>;

// waitFor does not carry an exception out of a suspended task: catch it inside and hand it back.
inline QCoro::Task<DiscoveryResult> settled(QCoro::Task<DiscoveredDocuments> discovering)
{
    try {
        co_return co_await std::move(discovering);
    } catch (const CourtDownloadError &error) {
        co_return error;
    }
}
