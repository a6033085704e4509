#pragma once

#include "model/ServiceConnectionState.h"
#include "ui/services/DataConnectionGuidance.h"

#include <QString>
#include <QStringList>

// What the guidance sheet says for one permission. On this desktop the Messages permission is the
// choice of the database file and the calendar permission is the calendar account dialog, so the
// texts name those where the other system names its privacy settings.
struct PermissionGuidanceContent {
    QString symbol {};
    QString title {};
    QString explanation {};
    QStringList steps {};
    QString manualPath {};
    QString openButtonTitle {};

    bool operator==(const PermissionGuidanceContent &) const = default;
};

// `messagesDatabasePath` is the database file this application reads: the manual path names it.
PermissionGuidanceContent permissionGuidanceContent(DataConnectionGuidance guidance,
                                                    const QString &messagesDatabasePath = {});
// The note shown after an attempt that opened nothing.
QString navigationFailureNote(DataConnectionGuidance guidance, const QString &messagesDatabasePath = {});

// The sheet follows its connection: once the connection turns available after having been anything else
// while the sheet was up, the guidance has done its work and the sheet closes. A sheet opened over an
// available connection (its help) stays until that happens or the user closes it.
struct GuidanceWatch {
    bool sawUnavailable = false;
    bool closes = false;

    bool operator==(const GuidanceWatch &) const = default;
};
GuidanceWatch guidanceWatch(bool sawUnavailable, ServiceConnectionState::Kind now);
