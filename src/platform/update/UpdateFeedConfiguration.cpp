/*
 * Builds the feed settings from two macros fixed at compile time, each with a fallback for builds
 * that do not define it.
 */
#include "UpdateFeedConfiguration.h"

#ifndef TESSARUNE_UPDATE_FEED_URL
#define TESSARUNE_UPDATE_FEED_URL ""
#endif
#ifndef TESSARUNE_UPDATE_PUBLIC_KEY
#define TESSARUNE_UPDATE_PUBLIC_KEY ""
#endif

UpdateFeedConfiguration UpdateFeedConfiguration::build()
{
    // Size limits, timeout, TLS and proxy keep the struct's defaults.
    UpdateFeedConfiguration configuration;
    const QString feed = QStringLiteral(TESSARUNE_UPDATE_FEED_URL);
    if (!feed.isEmpty())
        configuration.feedURL = QUrl(feed, QUrl::StrictMode);
    configuration.publicKey = QByteArray::fromBase64(QByteArrayLiteral(TESSARUNE_UPDATE_PUBLIC_KEY));
    return configuration;
}
