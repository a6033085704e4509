/*
 * Decides whether a link from a court message or page may be used, and turns an announced path
 * into a URL and a PDF file name. A delivery link is parsed, then tested for host and path; a
 * document path is first completed to a storage URL, then put through the same host test, and its
 * last component is cleaned into a name. Names are handled as lists of graphemes, so a cut for
 * either length limit falls between characters. The only state is the hosts given at construction,
 * which nothing here changes.
 */
#include "CourtLinkPolicy.h"

#include "model/CourtDownloadError.h"
#include "model/CourtRemoteDocument.h"
#include "platform/core/TextRules.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <QTextBoundaryFinder>

namespace {
const QString deliveryPathRoot = QStringLiteral("/zxfw");

// Empty and unparseable text both come back as a default QUrl, so callers need only test
// isValid().
QUrl parsedURL(const QString &text)
{
    const QUrl url(text, QUrl::TolerantMode);
    if (text.isEmpty() || !url.isValid())
        return {};
    return url;
}

// Removes "." and ".." segments the way a browser does before it sends the request, so the path we
// test is the path the server sees.
QString withoutDotSegments(const QString &path)
{
    const QStringList segments = path.split(QLatin1Char('/'));
    QStringList kept;
    for (qsizetype index = 0; index < segments.size(); ++index) {
        const QString &segment = segments[index];
        const bool last = index == segments.size() - 1;
        if (segment == QLatin1String(".") || segment == QLatin1String("..")) {
            // An absolute path splits into an empty first segment, which must stay or the leading
            // slash is lost. "/zxfw/../x" becomes "/x", and a further ".." has nothing left to
            // remove.
            if (segment == QLatin1String("..") && kept.size() > 1)
                kept.removeLast();
            // A dot segment at the end names a folder, so the result keeps its trailing slash:
            // "/zxfw/a/.." gives "/zxfw/".
            if (last)
                kept.append(QString());
            continue;
        }
        kept.append(segment);
    }
    return kept.join(QLatin1Char('/'));
}

bool isUnderDeliveryRoot(const QUrl &url)
{
    // Decoding comes before the other steps, so that "%2e%2e" and "%5C" are already dots and a
    // backslash when those are handled.
    QString path = url.path(QUrl::FullyDecoded);
    // Browsers read a backslash in an https path as a slash.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    path = withoutDotSegments(path);
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // The slash added to the root keeps a sibling such as "/zxfwx" out; the root itself has to
    // match exactly.
    return path == deliveryPathRoot || path.startsWith(deliveryPathRoot + QLatin1Char('/'));
}

int hexValue(char character)
{
    if (character >= '0' && character <= '9')
        return character - '0';
    if (character >= 'a' && character <= 'f')
        return character - 'a' + 10;
    if (character >= 'A' && character <= 'F')
        return character - 'A' + 10;
    return -1;
}

// Nothing when an escape is malformed or the decoded bytes are not UTF-8.
std::optional<QString> percentDecoded(const QString &text)
{
    const QByteArray encoded = text.toUtf8();
    QByteArray decoded;
    decoded.reserve(encoded.size());
    for (qsizetype index = 0; index < encoded.size(); ++index) {
        if (encoded[index] != '%') {
            decoded.append(encoded[index]);
            continue;
        }
        // Both hex digits must exist: "%4" at the end of the text has size 2 and index 0, and 0 +
        // 2 >= 2 refuses it.
        if (index + 2 >= encoded.size())
            return std::nullopt;
        const int high = hexValue(encoded[index + 1]);
        const int low = hexValue(encoded[index + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        decoded.append(char(high * 16 + low));
        // Together with the loop's own increment this steps over the whole escape: "%2F" is three
        // bytes in and one byte out, 2 * 16 + 15 = 47.
        index += 2;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion runs when the result is assigned to a QString, so hasError() has to be asked
    // afterwards. Stateless makes a sequence cut off at the end count as an error too.
    const QString result = decoder(decoded);
    if (decoder.hasError())
        return std::nullopt;
    return result;
}

bool isUnsafeScalar(char32_t scalar)
{
    switch (scalar) {
    case U'/': case U'\\': case U':': case U'*': case U'?': case U'"': case U'<': case U'>': case U'|':
        return true;
    default:
        break;
    }
    // Format characters are invisible but can change how a name reads; a right-to-left override,
    // for example, reverses the text after it on screen.
    const QChar::Category category = QChar::category(scalar);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

QString withUnsafeScalarsReplaced(const QString &text)
{
    QString result;
    result.reserve(text.size());
    // Going by code points rather than QChars lets a character outside the BMP be judged once, not
    // as two surrogates.
    for (const uint scalar : text.toUcs4()) {
        if (isUnsafeScalar(scalar)) {
            result.append(QLatin1Char('_'));
            continue;
        }
        const char32_t kept = scalar;
        result.append(QString::fromUcs4(&kept, 1));
    }
    return result;
}

QStringList graphemes(const QString &text)
{
    QStringList clusters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // The finder answers -1 after the last boundary, so empty text gives an empty list. Joining
    // the clusters gives the text back.
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        clusters.append(text.mid(start, end - start));
        start = end;
    }
    return clusters;
}

// `suffix` must be lower case already, because only the clusters are lowered before the
// comparison.
bool endsWithLowerCased(const QStringList &clusters, const QString &suffix)
{
    const qsizetype count = suffix.size(); // the suffixes here are ASCII: one character per cluster
    if (clusters.size() < count)
        return false;
    return clusters.mid(clusters.size() - count).join(QString()).toLower() == suffix;
}

// Keeps whole characters of the stem while the name with ".pdf" stays within `maximumBytes`.
QString cutToByteLength(const QStringList &stem, qsizetype maximumBytes)
{
    const QString extension = QStringLiteral(".pdf");
    QString result;
    qsizetype bytes = extension.size();
    for (const QString &cluster : stem) {
        const qsizetype clusterBytes = cluster.toUtf8().size();
        // The count starts at 4 for the extension. With a limit of 200 and three-byte characters,
        // 65 fit (4 + 195 = 199) and the 66th would make 202.
        if (bytes + clusterBytes > maximumBytes)
            break;
        result.append(cluster);
        bytes += clusterBytes;
    }
    // A first character longer than the limit would leave the hidden name ".pdf".
    if (result.isEmpty())
        result = QStringLiteral("文书");
    return result + extension;
}
}

CourtLinkPolicy::CourtLinkPolicy(CourtHosts hosts)
    : m_hosts(std::move(hosts))
{
}

bool CourtLinkPolicy::isTrusted(const QUrl &url, const QString &host)
{
    if (url.scheme().toLower() != QLatin1String("https"))
        return false;
    // Only the URL's side is lowered and ASCII-encoded, so `host` has to be given in that form.
    // Equality also refuses subdomains.
    const QString urlHost = url.host(QUrl::FullyEncoded).toLower();
    if (urlHost.isEmpty() || urlHost != host)
        return false;
    // An empty user part before "@" leaves userInfo() empty, hence the search for the sign itself.
    if (!url.userInfo().isEmpty() || url.authority(QUrl::FullyEncoded).contains(QLatin1Char('@')))
        return false;
    return url.port() == -1 || url.port() == 443;
}

QUrl CourtLinkPolicy::validatedSourceURL(const QString &link) const
{
    const QUrl url = parsedURL(link);
    if (!url.isValid())
        throw CourtDownloadError(CourtDownloadError::Case::invalidSourceURL);
    if (!isTrustedSourceURL(url) || !isUnderDeliveryRoot(url))
        throw CourtDownloadError(CourtDownloadError::Case::untrustedSourceURL);
    return url;
}

QUrl CourtLinkPolicy::storageBaseURL() const
{
    // documentURL puts this straight before a path without its leading slash, so the closing slash
    // is needed.
    return QUrl(QStringLiteral("https://") + m_hosts.documentStorageHost + QLatin1Char('/'));
}

QUrl CourtLinkPolicy::documentURL(const QString &manifestPath) const
{
    QString text = manifestPath;
    if (!text.startsWith(QLatin1String("https://")) && !text.startsWith(QLatin1String("http://"))) {
        if (text.startsWith(QLatin1Char('/')))
            text.remove(0, 1);
        text.prepend(storageBaseURL().toString());
    }
    const QUrl url = parsedURL(text);
    if (!url.isValid() || !isTrustedDocumentURL(url))
        throw CourtDownloadError(CourtDownloadError::Case::untrustedDocumentURL);
    return url;
}

std::optional<CourtRemoteDocument> CourtLinkPolicy::remoteDocument(const QString &manifestURLString) const
{
    QUrl url;
    try {
        url = documentURL(manifestURLString);
    } catch (const CourtDownloadError &) {
        // The error becomes an empty result, so a caller can skip one bad entry and keep the rest.
        return std::nullopt;
    }
    const std::optional<QString> name = sanitizedPDFFilename(lastPathComponent(url));
    if (!name)
        return std::nullopt;
    return CourtRemoteDocument{.filename = *name, .remoteURL = url};
}

QString CourtLinkPolicy::lastPathComponent(const QUrl &url)
{
    QString path = url.path(QUrl::FullyDecoded);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path == QLatin1String("/"))
        return path;
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString CourtLinkPolicy::nameWithSuffix(const QString &fileName, const QString &suffix)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A leading dot or a final dot starts no extension: ".pdf" and "name." are all stem.
    const bool hasExtension = dot > 0 && dot < fileName.size() - 1;
    QStringList stem = graphemes(hasExtension ? fileName.left(dot) : fileName);
    const QString ending = suffix + (hasExtension ? fileName.mid(dot) : QString());
    const qsizetype endingCharacters = graphemes(ending).size();
    qsizetype bytes = stem.join(QString()).toUtf8().size() + ending.toUtf8().size();
    // The ending is never cut, so an ending over the limits leaves an empty stem and ends the
    // loop. With 176 one-byte stem characters, ".pdf" and the suffix " (2)", 176 + 8 = 184 exceeds
    // 180 and four stem characters go.
    while (!stem.isEmpty()
           && (bytes > maximumFileNameBytes || stem.size() + endingCharacters > maximumFileNameCharacters)) {
        bytes -= stem.last().toUtf8().size();
        stem.removeLast();
    }
    return stem.join(QString()) + ending;
}

std::optional<QString> CourtLinkPolicy::sanitizedPDFFilename(const QString &name)
{
    // A name with a plain percent sign, such as "50%.pdf", is no valid escape and is used as it
    // stands.
    const QString decoded = percentDecoded(name).value_or(name);

    // Splitting follows decoding, so an escaped slash separates too: "a%2Fb.pdf" gives "b.pdf".
    const QStringList pieces = decoded.split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts);
    const QString lastPiece = pieces.isEmpty() ? decoded : pieces.last();

    QStringList clusters = graphemes(TextRules::trimmed(withUnsafeScalarsReplaced(lastPiece)));
    // Leading dots would make a hidden file. ".pdf" becomes "pdf" here and is refused below.
    while (!clusters.isEmpty() && clusters.first() == QLatin1String("."))
        clusters.removeFirst();
    // Each pass drops one ending: "a.pdf.pdf.pdf" needs two to become "a.pdf".
    while (endsWithLowerCased(clusters, QStringLiteral(".pdf.pdf")))
        clusters.resize(clusters.size() - 4);
    if (!endsWithLowerCased(clusters, QStringLiteral(".pdf")) || clusters.size() < 5)
        return std::nullopt;

    QStringList stem = clusters.mid(0, clusters.size() - 4);
    QString extension = clusters.mid(clusters.size() - 4).join(QString());
    // An ending such as ".PDF" keeps its case unless the name is cut. A cut stem has 176
    // characters, which can still exceed the byte limit, so bytes are checked afterwards.
    if (clusters.size() > maximumFileNameCharacters) {
        stem.resize(maximumFileNameCharacters - 4);
        extension = QStringLiteral(".pdf");
    }
    const QString result = stem.join(QString()) + extension;
    if (result.toUtf8().size() <= maximumFileNameBytes)
        return result;
    return cutToByteLength(stem, maximumFileNameBytes);
}
