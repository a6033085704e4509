#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// The version texts of the sidebar, the settings screen and the diagnostics, from an info map with the
// bundle keys "CFBundleShortVersionString" and "CFBundleVersion".
namespace AppVersionInfo {

// The trimmed short version, or "开发版" when it is missing, not a string or blank.
QString shortVersion(const std::optional<QVariantMap> &info);
// The trimmed build number, or "—" when it is missing, not a string or blank.
QString buildNumber(const std::optional<QVariantMap> &info);
// "v" and the short version of this build.
QString displayVersion();
// This build's info map, filled from the project version and build number.
QVariantMap mainBundleInfo();
// The fixed text naming this edition, shown beside the version.
QString editionCaption();

} // namespace AppVersionInfo
