#pragma once

#include "matching/CaseRootIndexingProgress.h"
#include "model/ServiceConnectionState.h"
#include "model/DeliverySyncState.h"
#include "ui/design/AppPalette.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// The settings screen's decisions, from values copied out of the store.

// The status badge of a connection: its word and tint; no tint is the secondary text colour.
struct ConnectionBadge {
    QString word {};
    std::optional<AppPalette::Token> tint {};

    bool operator==(const ConnectionBadge &) const = default;
};
ConnectionBadge connectionBadge(ServiceConnectionState::Kind kind);

// The file or folder a row's button chooses, shown under its detail as "<label>：<path>".
struct ChosenLocation {
    QString label {};
    QString path {};
};

// The detail line: the state's own text when it has one, else, while documents are being read, how many
// are read, else the row's fixed text; then, on a line of its own, the location chosen here that is in use.
QString connectionDetail(const ServiceConnectionState &state, const QString &fallbackDetail,
                         const std::optional<ChosenLocation> &chosen = std::nullopt,
                         const std::optional<CaseRootIndexingProgress> &progress = std::nullopt);

// The title of the Messages row's button, and of the calendar row's.
QString messagesButtonTitle(ServiceConnectionState::Kind kind);
QString calendarButtonTitle(ServiceConnectionState::Kind kind);

struct CalendarAccountActions {
    bool showsRecheck = false;
    bool showsSignOut = false;

    bool operator==(const CalendarAccountActions &) const = default;
};
// Re-check and sign-out stand beside the connect button while an account is remembered.
CalendarAccountActions calendarAccountActions(bool hasAccount);

struct CaseRootInput {
    bool hasActiveArchive = false;
    bool hasActiveDownload = false;
    bool isProcessing = false;
    DeliverySyncState::Kind syncKind = DeliverySyncState::Kind::idle;
    bool isPreparingLocalServices = false; // the start-up restores the saved root itself
};
bool canChooseCaseRoot(const CaseRootInput &input);

// The downloader row: ready when the web engine can start here, else why not.
ServiceConnectionState downloaderState(const std::optional<QString> &unavailableReason);

// The line under the local-data card: the view's message, else the store's; none without either.
std::optional<QString> localDataMessageLine(const std::optional<QString> &viewMessage,
                                            const std::optional<QString> &storeMessage);

struct DiagnosticsInput {
    std::optional<QVariantMap> info {};
    QString edition {};
    QString system {};
    QString architecture {};
};
// Five lines without case data, joined by line feeds, no trailing one.
QString diagnosticsText(const DiagnosticsInput &input);
// "v1.4.2 · build 57".
QString identityVersionText(const std::optional<QVariantMap> &info);

// The privacy and feature boundary sheet's four lists, true of this build.
struct InvitationGuideInput {
    QString dataFolder {};
    bool updateFeedConfigured = false;
};
struct InvitationGuideSection {
    QString title {};
    QString symbol {};
    QStringList items {};

    bool operator==(const InvitationGuideSection &) const = default;
};
QList<InvitationGuideSection> invitationGuideSections(const InvitationGuideInput &input);
