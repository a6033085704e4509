/*
 * Reads the JSON manifest of a delivery and lists the PDFs it offers for download. Faults in the
 * manifest's structure throw invalidManifest, while a single entry that lacks a usable path or
 * name is dropped. File names and addresses both pass through CourtLinkPolicy before they are
 * returned.
 */
#include "CourtDocumentManifest.h"

#include "model/CourtDownloadError.h"
#include "model/CourtRemoteDocument.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>

namespace {
[[noreturn]] void throwInvalidManifest()
{
    throw CourtDownloadError(CourtDownloadError::Case::invalidManifest);
}

// Accepts one object or an array of objects. An empty array gives an empty list, but null or one
// element that is not an object rejects the whole manifest.
QList<QJsonObject> entriesOf(const QJsonValue &data)
{
    QList<QJsonObject> entries;
    if (data.isObject()) {
        entries.append(data.toObject());
        return entries;
    }
    if (!data.isArray())
        throwInvalidManifest();
    for (const QJsonValue &element : data.toArray()) {
        if (!element.isObject())
            throwInvalidManifest();
        entries.append(element.toObject());
    }
    return entries;
}

std::optional<CourtRemoteDocument> documentFrom(const QJsonObject &entry, const CourtLinkPolicy &policy)
{
    const QJsonValue path = entry.value(QStringLiteral("wjlj"));
    if (!path.isString() || path.toString().isEmpty())
        return std::nullopt;

    QString rawName;
    const QJsonValue announcedName = entry.value(QStringLiteral("c_stbh"));
    // An announced name is used even when it is an empty string; the path supplies the name only
    // when no string was announced.
    if (announcedName.isString()) {
        rawName = announcedName.toString();
    } else {
        const QUrl pathURL(path.toString(), QUrl::TolerantMode);
        if (!pathURL.isValid())
            return std::nullopt;
        rawName = CourtLinkPolicy::lastPathComponent(pathURL);
    }
    const std::optional<QString> name = CourtLinkPolicy::sanitizedPDFFilename(rawName);
    if (!name)
        return std::nullopt;

    try {
        return CourtRemoteDocument{.filename = *name, .remoteURL = policy.documentURL(path.toString())};
    } catch (const CourtDownloadError &) {
        // An address the policy refuses costs only this entry. Other exception types pass through.
        return std::nullopt;
    }
}
}

bool CourtDocumentManifest::isSuccessCode(const QJsonValue &code)
{
    // The fraction is cut off, so 200 and 200.9 both pass; text must be exactly "200", and "200.0"
    // fails.
    if (code.isDouble())
        return std::trunc(code.toDouble()) == 200.0;
    return code.isString() && code.toString() == QLatin1String("200");
}

QList<CourtRemoteDocument> CourtDocumentManifest::parse(const QByteArray &bytes, const CourtLinkPolicy &policy)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throwInvalidManifest();
    const QJsonObject manifest = document.object();
    if (!isSuccessCode(manifest.value(QStringLiteral("code"))))
        throwInvalidManifest();
    const QJsonValue data = manifest.value(QStringLiteral("data"));
    // Only a missing key is caught here; a null value is rejected by entriesOf.
    if (data.isUndefined())
        throwInvalidManifest();

    QList<CourtRemoteDocument> documents;
    for (const QJsonObject &entry : entriesOf(data)) {
        const std::optional<CourtRemoteDocument> document = documentFrom(entry, policy);
        // Repeated entries collapse into the first, keeping manifest order. The result may be
        // empty when no entry was usable, so callers must handle that.
        if (document && !documents.contains(*document))
            documents.append(*document);
    }
    return documents;
}
