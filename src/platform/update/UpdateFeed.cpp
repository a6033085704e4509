/*
 * Turns the bytes of a fetched envelope into an UpdateRelease or throws UpdateError. The envelope
 * is parsed as JSON and its two base64 fields are decoded; the signature is checked over the
 * decoded feed bytes, not over their base64 text. Those same bytes are then parsed as a second
 * JSON object, whose fields are checked one by one before the release is built. Nothing is kept
 * between calls.
 */
#include "UpdateFeed.h"

#include "platform/update/Ed25519Signature.h"
#include "platform/update/UpdateError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QVersionNumber>

namespace {

using Case = UpdateError::Case;

// A top-level array is refused just like a syntax error; `what` becomes the detail of the error.
QJsonObject objectOf(const QByteArray &bytes, const QString &what)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw UpdateError(Case::feedMalformed, what);
    return document.object();
}

// Missing, non-string, empty and badly encoded values all give nullopt, which leaves the choice of
// error to the caller.
std::optional<QByteArray> base64Field(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    // Without the abort option, invalid characters would be skipped and damaged text could still
    // decode.
    const auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

} // namespace

namespace UpdateFeed {

UpdateRelease verifiedRelease(const QByteArray &envelope, const QByteArray &publicKey)
{
    const QJsonObject outer = objectOf(envelope, QStringLiteral("不是 JSON 对象"));
    const std::optional<QByteArray> feed = base64Field(outer, QStringLiteral("feed"));
    if (!feed)
        throw UpdateError(Case::feedMalformed, QStringLiteral("缺少 feed"));
    const std::optional<QByteArray> signature = base64Field(outer, QStringLiteral("signature"));
    // A signature that is present but not valid base64 ends here too.
    if (!signature)
        throw UpdateError(Case::feedUnsigned);
    // Nothing inside is read before the signature holds.
    if (!Ed25519Signature::verify(publicKey, *feed, *signature))
        throw UpdateError(Case::feedSignatureInvalid);

    const QJsonObject release = objectOf(*feed, QStringLiteral("版本内容不是 JSON 对象"));
    const QString version = release.value(QStringLiteral("version")).toString();
    const QUrl packageURL(release.value(QStringLiteral("packageURL")).toString(), QUrl::StrictMode);
    // A missing or non-numeric size becomes -1, which the range check below refuses.
    const double packageSize = release.value(QStringLiteral("packageSize")).toDouble(-1);
    const std::optional<QByteArray> packageSignature = base64Field(release, QStringLiteral("packageSignature"));
    // Only a leading number is required: "1.2-beta" passes as 1.2, "beta" gives a null version.
    if (QVersionNumber::fromString(version).isNull())
        throw UpdateError(Case::feedMalformed, QStringLiteral("version"));
    if (!packageURL.isValid() || packageURL.scheme() != QLatin1String("https") || packageURL.host().isEmpty())
        throw UpdateError(Case::feedMalformed, QStringLiteral("packageURL"));
    // The round trip refuses fractions: 1.5 becomes 1 and no longer matches.
    if (!(packageSize > 0) || packageSize != double(qint64(packageSize)))
        throw UpdateError(Case::feedMalformed, QStringLiteral("packageSize"));
    // Ed25519 signatures are 64 bytes long, so another length is refused before any download.
    if (!packageSignature || packageSignature->size() != 64)
        throw UpdateError(Case::feedMalformed, QStringLiteral("packageSignature"));
    return UpdateRelease{.version = version,
                         .notes = release.value(QStringLiteral("notes")).toString(),
                         .packageURL = packageURL,
                         .packageSize = qint64(packageSize),
                         .packageSignature = *packageSignature};
}

} // namespace UpdateFeed
