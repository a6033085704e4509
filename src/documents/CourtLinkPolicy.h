#pragma once

#include "model/CourtHosts.h"

#include <QString>
#include <QUrl>

#include <optional>

struct CourtRemoteDocument;

// Which URLs belong to the court's two hosts, how an announced document path becomes a fetchable
// URL and how an announced file name becomes a safe PDF file name. Pure; callable from any thread.
class CourtLinkPolicy
{
public:
    // A sanitised name never exceeds this many UTF-8 bytes, so a conflict suffix still fits the
    // 255-byte name limit of the file systems we write to.
    static constexpr qsizetype maximumFileNameBytes = 200;
    static constexpr qsizetype maximumFileNameCharacters = 180;

    explicit CourtLinkPolicy(CourtHosts hosts = CourtHosts::production());

    const CourtHosts &hosts() const { return m_hosts; }

    // https on exactly this host, without credentials, on port 443 or none.
    static bool isTrusted(const QUrl &url, const QString &host);
    bool isTrustedDocumentURL(const QUrl &url) const { return isTrusted(url, m_hosts.documentStorageHost); }
    bool isTrustedSourceURL(const QUrl &url) const { return isTrusted(url, m_hosts.deliveryPageHost); }

    // The delivery link of a court message, accepted only on the delivery page host below "/zxfw".
    // Throws CourtDownloadError (invalidSourceURL, untrustedSourceURL).
    QUrl validatedSourceURL(const QString &link) const;

    // "https://<storage host>/".
    QUrl storageBaseURL() const;
    // A manifest path or URL made into a trusted storage URL; throws CourtDownloadError
    // (untrustedDocumentURL).
    QUrl documentURL(const QString &manifestPath) const;

    // A document announced by the page as one storage URL or path; nothing when the URL is not
    // trusted or its last path component is no safe PDF name.
    std::optional<CourtRemoteDocument> remoteDocument(const QString &manifestURLString) const;

    // A file name safe to create in a folder of ours, ending in ".pdf"; nothing when there is none.
    static std::optional<QString> sanitizedPDFFilename(const QString &name);

    // The name with `suffix` put before its extension (the part from its last dot), within the limits of
    // a sanitised name: the stem is shortened at a character boundary, the suffix and extension stay
    // whole. A sanitised name given a conflict suffix is therefore still a sanitised name.
    static QString nameWithSuffix(const QString &fileName, const QString &suffix);

    // The last path component, percent-decoded; a trailing slash is ignored.
    static QString lastPathComponent(const QUrl &url);

private:
    CourtHosts m_hosts;
};
