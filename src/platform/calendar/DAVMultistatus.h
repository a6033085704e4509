#pragma once

#include "platform/calendar/DAVResponse.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Reads a WebDAV multistatus answer (RFC 4918), namespace-aware.
class DAVMultistatus
{
public:
    static inline const QString davNamespace = QStringLiteral("DAV:");
    static inline const QString calDAVNamespace = QStringLiteral("urn:ietf:params:xml:ns:caldav");
    static inline const QString appleNamespace = QStringLiteral("http://apple.com/ns/ical/");

    // No value when the body is not well-formed XML with a DAV:multistatus root.
    static std::optional<QList<DAVResponse>> parse(const QByteArray &body);
    // The status code of a "HTTP/1.1 200 OK" line; 0 when it has none.
    static int statusCode(const QString &statusLine);
};
