#pragma once

#include <QString>

// The two scripts that run inside the court delivery page. The storage host is the only value that
// enters them. Both post to the handler `messageHandlerName` a body {"kind": "manifest" | "oss",
// "value": text}: the text of a document-list response, or a URL that names the storage host.
class CourtPageScripts
{
public:
    static QString messageHandlerName() { return QStringLiteral("courtManifest"); }
    // A request or response URL that contains it asks for the document list.
    static QString listRequestMarker() { return QStringLiteral("getWsListBySdbhNew"); }

    // Installed once per window at document start: reports the page's list responses and every
    // request or response URL on the storage host, without changing what the page sends or receives.
    static QString observerScript(const QString &documentStorageHost);
    // Run in the main frame now and then: reports storage links already on the page and clicks up to
    // 30 elements whose text is a PDF file name. Evaluates to the number clicked.
    static QString clickScript(const QString &documentStorageHost);
};
