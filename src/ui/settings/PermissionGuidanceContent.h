#pragma once

#include "app/services/DataConnectionGuidance.h"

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

PermissionGuidanceContent permissionGuidanceContent(DataConnectionGuidance guidance);
// The note shown after an attempt that opened nothing.
QString navigationFailureNote(DataConnectionGuidance guidance);
