/*
 * Plays a court site and its file storage behind one local HTTPS proxy, and tells the two hosts
 * apart by the target of the client's tunnel. A delivery page runs a script that asks for the
 * delivery's document list, and the list gives paths without a host under /files/, which are
 * answered on the storage host only. If the certificates or the server fail, m_server stays null,
 * and proxy() and pdfRequestCount() must not be called.
 */
#include "CourtDeliverySite.h"

#include "documents/TestHttpsServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

namespace {

TestHttpsServer::Response body(QByteArray contentType, QByteArray bytes)
{
    // Taken before `bytes` is moved into the response, after which its size could no longer be
    // relied on.
    const qint64 length = bytes.size();
    return {.headers = {{"Content-Type", std::move(contentType)}, {"Cache-Control", "no-store"}},
            .body = std::move(bytes),
            .declaredLength = length};
}

QByteArray deliveryPage(const QString &delivery)
{
    // The request path is relative, so the script asks the host that served the page. Encoding
    // keeps a delivery with `&` or `+` in it one query value.
    return "<!doctype html><html><head><meta charset=\"utf-8\"></head><body><p>文书列表</p><script>"
           "var request = new XMLHttpRequest();"
           "request.open('GET', '/api/getWsListBySdbhNew?sdbh="
           + QUrl::toPercentEncoding(delivery)
           + "');"
             "request.send();</script></body></html>";
}

QByteArray documentList(const QString &delivery, const QList<CourtSiteDocument> &documents)
{
    QJsonArray entries;
    // File names go into the path as they are. One with a slash would give more than two parts in
    // the handler and be answered with 404.
    for (const CourtSiteDocument &document : documents)
        entries.append(QJsonObject{{QStringLiteral("wjlj"), QStringLiteral("/files/%1/%2").arg(delivery, document.fileName)},
                                   {QStringLiteral("c_stbh"), document.title}});
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), 200}, {QStringLiteral("data"), entries}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

CourtDeliverySite::CourtDeliverySite(QMap<QString, QList<CourtSiteDocument>> deliveries)
    : m_certificates(TestCertificates::generate({courtHost, storageHost}))
    , m_deliveries(std::move(deliveries))
{
    if (!m_certificates.isValid())
        return;
    m_server = std::make_unique<TestHttpsServer>(m_certificates.serverConfiguration());
    if (!m_server->start()) {
        // Leaves m_server non-null only when the server is running.
        m_server.reset();
        return;
    }
    // The handler keeps `this` and reads m_deliveries at each request, so the site has to stay
    // where it was built.
    m_server->setHandler([this](const TestHttpsServer::Request &request) -> TestHttpsServer::Response {
        // Cuts the port off: "host:443" gives "host".
        const QString host = QString::fromLatin1(request.tunnelTarget.left(request.tunnelTarget.lastIndexOf(':')));
        const QUrl url(QString::fromUtf8(request.path));
        const QString path = url.path();
        if (host == courtHost && path.startsWith(QLatin1String("/zxfw/"))) {
            // Drops the six characters of "/zxfw/", so "/zxfw/abc" gives "abc". An unknown
            // delivery falls through to the 404 at the end.
            const QString delivery = path.mid(6);
            if (m_deliveries.contains(delivery))
                return body("text/html; charset=utf-8", deliveryPage(delivery));
        }
        if (host == courtHost && path == QLatin1String("/api/getWsListBySdbhNew")) {
            const QString delivery = QUrlQuery(url).queryItemValue(QStringLiteral("sdbh"), QUrl::FullyDecoded);
            if (m_deliveries.contains(delivery))
                return body("application/json; charset=utf-8", documentList(delivery, m_deliveries.value(delivery)));
        }
        if (host == storageHost && path.startsWith(QLatin1String("/files/"))) {
            // "/files/abc/a.pdf" gives "abc" and "a.pdf". QUrl has already decoded the path, so
            // names outside ASCII compare equal to the stored ones.
            const QStringList parts = path.mid(7).split(QLatin1Char('/'));
            // value() gives an empty list for an unknown delivery, so the loop does not run.
            for (const CourtSiteDocument &document : m_deliveries.value(parts.value(0))) {
                if (parts.size() == 2 && parts.at(1) == document.fileName)
                    return body("application/pdf", document.bytes);
            }
        }
        return {.status = 404, .declaredLength = 0};
    });
}

CourtDeliverySite::~CourtDeliverySite() = default;

QString CourtDeliverySite::deliveryLink(const QString &delivery)
{
    return QStringLiteral("https://") + courtHost + QStringLiteral("/zxfw/") + delivery;
}

QNetworkProxy CourtDeliverySite::proxy() const
{
    return m_server->proxy();
}

int CourtDeliverySite::pdfRequestCount() const
{
    int count = 0;
    // Counts requests and not successful downloads: one answered with 404 counts too, as does a
    // repeated one.
    for (const TestHttpsServer::Request &request : m_server->requests())
        count += request.path.startsWith("/files/") ? 1 : 0;
    return count;
}
