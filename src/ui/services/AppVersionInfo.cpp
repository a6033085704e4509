/*
 * Turns the version and build number compiled in through macros into texts for display.
 * mainBundleInfo() packs them into a map, and shortVersion() and buildNumber() read such a map
 * through one helper that swaps unusable values for a fallback. The readers take the map as an
 * argument, so they work equally on one built elsewhere.
 */
#include "AppVersionInfo.h"

#ifndef TESSARUNE_VERSION
#define TESSARUNE_VERSION ""
#endif
#ifndef TESSARUNE_BUILD_NUMBER
#define TESSARUNE_BUILD_NUMBER ""
#endif

namespace {

QString trimmedString(const std::optional<QVariantMap> &info, const QString &key, const QString &fallback)
{
    if (!info || info->isEmpty())
        return fallback;
    const QVariant value = info->value(key);
    // A missing key gives an invalid QVariant, which fails this test too. Numbers are not
    // converted: an int 42 yields the fallback, while " 42 " yields "42".
    if (value.typeId() != QMetaType::QString)
        return fallback;
    const QString trimmed = value.toString().trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

} // namespace

namespace AppVersionInfo {

QString shortVersion(const std::optional<QVariantMap> &info)
{
    return trimmedString(info, QStringLiteral("CFBundleShortVersionString"), QStringLiteral("开发版"));
}

QString buildNumber(const std::optional<QVariantMap> &info)
{
    return trimmedString(info, QStringLiteral("CFBundleVersion"), QStringLiteral("\u2014"));
}

QString displayVersion()
{
    return QStringLiteral("v") + shortVersion(mainBundleInfo());
}

QVariantMap mainBundleInfo()
{
    QVariantMap info;
    const QString version = QStringLiteral(TESSARUNE_VERSION);
    const QString build = QStringLiteral(TESSARUNE_BUILD_NUMBER);
    // An empty text gets no key at all, so the readers see it as missing.
    if (!version.isEmpty())
        info.insert(QStringLiteral("CFBundleShortVersionString"), version);
    if (!build.isEmpty())
        info.insert(QStringLiteral("CFBundleVersion"), build);
    return info;
}

QString editionCaption()
{
    return QStringLiteral("邀请测试版");
}

} // namespace AppVersionInfo
