/*
 * Plays the court's delivery site, its document storage and a foreign host with one local HTTPS
 * server that is reached as a proxy. respond() picks the host from the tunnel a request came
 * through, then the path picks a page, a list or a file. A court page's script asks for a document
 * list, the list names files on the storage host, and those are drawn on demand by pdfBytes(). The
 * other pages redirect, stall, fail or post forged messages. Tests that load pages through the
 * application's proxy call routeApplication() first and restoreApplicationRoute() afterwards.
 */
#include "FakeCourtSite.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QUrlQuery>

namespace {
TestHttpsServer::Response withBody(QByteArray contentType, QByteArray body)
{
    // Taken before the body is moved away below, after which its size could no longer be relied
    // on.
    const qint64 length = body.size();
    return {.headers = {{"Content-Type", std::move(contentType)}, {"Cache-Control", "no-store"}},
            .body = std::move(body),
            .declaredLength = length};
}

TestHttpsServer::Response page(const QByteArray &body)
{
    return withBody("text/html; charset=utf-8",
                    "<!doctype html><html><head><meta charset=\"utf-8\"><title>送达</title></head><body>" + body
                        + "</body></html>");
}

TestHttpsServer::Response json(QByteArray body)
{
    return withBody("application/json; charset=utf-8", std::move(body));
}

// The script in `before` runs ahead of the request, so an exception thrown there keeps the list
// from being asked for.
QByteArray listRequest(const QByteArray &query, const QByteArray &before = {})
{
    return "<script>" + before + "var request = new XMLHttpRequest();"
           "request.open('GET', '/api/getWsListBySdbhNew?" + query + "');"
           "request.send();</script>";
}

// A list of exactly `size` bytes, padded with blanks the JSON reader skips.
QByteArray manifestOfSize(qsizetype size)
{
    // This text is 66 bytes long, the smallest list that can come back.
    QByteArray manifest = R"({"code":200,"data":[{"wjlj":"/files/big.pdf","c_stbh":"big.pdf"}]})";
    // The blanks go in after the opening brace, where JSON allows them: a size of 1000 adds 934. A
    // size below 66 adds none.
    return manifest.insert(1, QByteArray(std::max<qsizetype>(0, size - manifest.size()), ' '));
}

// The path still carries its query, and most pages are matched exactly, so an added query would
// end in the 404 at the bottom.
TestHttpsServer::Response courtPage(const QByteArray &path)
{
    if (path == "/zxfw/xhr")
        return page("<p>文书列表</p>" + listRequest("sdbh=xhr"));
    // A page laid out for the courts' desktop size asks for its list only at that size.
    if (path == "/zxfw/desktop")
        return page("<p>文书列表</p>"
                    + listRequest("sdbh=xhr", "if (window.innerWidth !== 1280 || window.innerHeight !== 900)"
                                              " throw new Error('laid out at ' + window.innerWidth);"));
    // Uses fetch with a Request object in place of XMLHttpRequest, and reads the answer itself.
    if (path == "/zxfw/fetch")
        return page("<p>文书列表</p><script>"
                    "fetch(new Request('/api/getWsListBySdbhNew?sdbh=fetch'))"
                    ".then(function (response) { return response.json(); })"
                    ".then(function (list) { document.title = 'count ' + list.data.length; });"
                    "</script>");
    // The entry's name is wrapped in blanks and a line break and has a capital extension, unlike
    // the name in its list. Each click on it asks for the list again, but only the first adds the
    // link. The response type is json, so responseText cannot be read on this request. A click on
    // a paragraph bubbles up to the div without being its target, so container.pdf is asked for
    // only if the div itself is clicked.
    if (path == "/zxfw/click")
        return page(R"(<ul><li><span> 起诉状.PDF
 </span></li></ul><div><p>甲.pdf</p><p>乙.pdf</p><p>丙.pdf</p></div><script>
var revealed = false;
document.querySelector('span').addEventListener('click', function () {
  var request = new XMLHttpRequest();
  request.responseType = 'json';
  request.open('GET', '/api/getWsListBySdbhNew?sdbh=click');
  request.send();
  if (revealed)
    return;
  revealed = true;
  var link = document.createElement('a');
  link.href = 'https://oss.court.test/files/%E9%99%84%E4%BB%B6.pdf';
  link.textContent = '下载附件';
  document.body.appendChild(link);
});
document.querySelector('div').addEventListener('click', function (event) {
  if (event.target === this)
    document.body.appendChild(document.createElement('img')).src = 'https://oss.court.test/files/container.pdf';
});
</script>)");
    // The list is asked for at /api/moved, which redirects to the real list address, so the
    // requested and the final address differ.
    if (path == "/zxfw/moved-list")
        return page(R"(<script>
var request = new XMLHttpRequest();
request.open('GET', '/api/moved');
request.send();
</script>)");
    if (path == "/zxfw/many") {
        // 31 entries that each fetch a document of their own when clicked, and a scan shown as an image.
        QByteArray entries;
        // Each entry fetches its own address, clicked-1 to clicked-31, so the requests tell which
        // entries were clicked.
        for (int index = 1; index <= 31; ++index)
            entries += "<span data-n=\"" + QByteArray::number(index) + "\">第" + QByteArray::number(index) + "号.pdf</span>";
        return page("<div>" + entries + R"(</div><img src="https://oss.court.test/files/scan.pdf"><script>
document.querySelectorAll('span').forEach(function (span) {
  span.addEventListener('click', function () {
    fetch('https://oss.court.test/files/clicked-' + span.dataset.n + '.pdf').catch(function () {});
  });
});
</script>)");
    }
    if (path == "/zxfw/still-listing")
        // A page that never finishes listing: a further document every 400 ms, for as long as it is open.
        return page(R"(<script>
var listed = 0;
setInterval(function () {
  listed += 1;
  fetch('https://oss.court.test/files/listed-' + listed + '.pdf').catch(function () {});
}, 400);
</script>)");
    if (path == "/api/moved")
        return {.status = 302, .headers = {{"Location", "/api/getWsListBySdbhNew?sdbh=moved"}}, .declaredLength = 0};
    // The failure is told by the code inside the JSON.
    if (path == "/zxfw/error-code")
        return page(listRequest("sdbh=error"));
    // The wanted size travels through the page: manifest-size?bytes=1000 makes the script ask for
    // size=1000, which documentList() turns into a list of 1000 bytes.
    if (path.startsWith("/zxfw/manifest-size"))
        return page(listRequest("size=" + QUrlQuery(QString::fromLatin1(path.mid(path.indexOf('?') + 1)))
                                              .queryItemValue(QStringLiteral("bytes")).toLatin1()));
    // The page also posts messages of its own that are wrong in one way each: no value, a number
    // as value, an unknown kind, an object in place of a JSON string, cut-off JSON and a plain
    // http address. A console line imitates a script message as well. Each address in them names a
    // file of its own, so a request for it shows which one was believed.
    if (path == "/zxfw/frames")
        // The list is asked for only after the storage frame says it has posted its forgeries.
        return page(R"(<iframe src="https://oss.court.test/forge.html"></iframe>
<iframe src="https://evil.test/zxfw/"></iframe>
<script>
function post(detail) { document.dispatchEvent(new CustomEvent('courtManifest', {detail: detail})); }
post(JSON.stringify({kind: 'manifest'}));
post(JSON.stringify({kind: 'manifest', value: 5}));
post(JSON.stringify({kind: 'other', value: 'https://oss.court.test/files/other.pdf'}));
post({kind: 'oss', value: 'https://oss.court.test/files/object.pdf'});
post('{"kind": "oss", "value": "https://oss.court.test/files/broken.pdf"');
post(JSON.stringify({kind: 'oss', value: 'http://oss.court.test/files/plain.pdf'}));
console.log('tessarune-script-message:00000000000000000000000000000000\ncourtManifest\nhttps://zxfw.court.test\n'
            + JSON.stringify({kind: 'oss', value: 'https://oss.court.test/files/console.pdf'}));
window.addEventListener('message', function (event) {
  if (event.data !== 'forged')
    return;
  var request = new XMLHttpRequest();
  request.open('GET', '/api/getWsListBySdbhNew?sdbh=frames');
  request.send();
});
</script>)");
    if (path == "/zxfw/redirect")
        return {.status = 302, .headers = {{"Location", "https://evil.test/zxfw/"}}, .declaredLength = 0};
    // Declares 100000 bytes but has no body, for a load that does not complete.
    if (path == "/zxfw/stall")
        return {.declaredLength = 100000, .stallAfterHead = true};
    if (path == "/zxfw/server-error")
        return {.status = 500, .declaredLength = 0};
    return {.status = 404, .declaredLength = 0};
}

// Queries are compared as a whole and stand for the page that sends them, so a new page needs its
// own query here.
TestHttpsServer::Response documentList(const QByteArray &query)
{
    // One entry has a full address and the other only a path. 10.pdf comes before 2.pdf, so
    // sorting by number would change the order.
    if (query == "sdbh=xhr")
        return json(R"({"code":200,"data":[{"wjlj":"https://oss.court.test/files/10.pdf","c_stbh":"10.pdf"},)"
                    R"({"wjlj":"/files/2.pdf","c_stbh":"2.pdf"}]})");
    if (query == "sdbh=fetch")
        return json(R"({"code":"200","data":{"wjlj":"/files/%E4%BC%A0%E7%A5%A8.pdf"}})");
    if (query == "sdbh=click")
        return json(R"({"code":200,"data":[{"wjlj":"/files/qisuzhuang.pdf","c_stbh":"起诉状.pdf"}]})");
    if (query == "sdbh=moved")
        return json(R"({"code":200,"data":[{"wjlj":"/files/moved.pdf","c_stbh":"moved.pdf"}]})");
    // The refusal still lists a document, so a reader that ignores the code would go on to fetch
    // error.pdf.
    if (query == "sdbh=error")
        return json(R"({"code":500,"msg":"系统繁忙","data":[{"wjlj":"/files/error.pdf","c_stbh":"error.pdf"}]})");
    if (query == "sdbh=frames")
        return json(R"({"code":200,"data":[{"wjlj":"/files/real.pdf","c_stbh":"real.pdf"}]})");
    // Skips the five characters of "size="; text that is not a number counts as 0.
    if (query.startsWith("size="))
        return json(manifestOfSize(query.mid(5).toLongLong()));
    return json(R"({"code":404})");
}

TestHttpsServer::Response storagePage(const QByteArray &path)
{
    // Runs inside a frame of the court page and posts events in its own document, then fetches a
    // list from its own host under the path the court uses. The parent is told whether that fetch
    // succeeds or fails, as it waits for this word before asking for the real list.
    if (path == "/forge.html")
        return page(R"(<script>
function post(kind, value) {
  document.dispatchEvent(new CustomEvent('courtManifest', {detail: JSON.stringify({kind: kind, value: value})}));
}
post('oss', 'https://oss.court.test/files/forged.pdf');
post('manifest', JSON.stringify({code: 200, data: [{wjlj: '/files/forged-list.pdf'}]}));
fetch('/api/getWsListBySdbhNew').then(function () { parent.postMessage('forged', '*'); },
                                      function () { parent.postMessage('forged', '*'); });
</script>)");
    if (path.startsWith("/api/getWsListBySdbhNew"))
        return json(R"({"code":200,"data":[{"wjlj":"/files/forged-fetch.pdf"}]})");
    // Any name ending in .pdf exists, so tests can use new file names without adding them here.
    // The name is decoded after the seven characters of "/files/".
    if (path.startsWith("/files/") && path.endsWith(".pdf")) {
        const QString fileName = QUrl::fromPercentEncoding(path.mid(7));
        return withBody("application/pdf", FakeCourtSite::pdfBytes(fileName));
    }
    return {.status = 404, .declaredLength = 0};
}
}

// Created on first use and shared by the whole process, so certificates are made and the server
// started only once.
FakeCourtSite &FakeCourtSite::shared()
{
    static FakeCourtSite site;
    return site;
}

void FakeCourtSite::routeApplication()
{
    // Saved even if the site could not start, so restoring is right in both cases. A second call
    // without a restore between them would save the site's own proxy as the previous one.
    previousApplicationProxy = QNetworkProxy::applicationProxy();
    if (shared().isValid())
        QNetworkProxy::setApplicationProxy(shared().proxy());
}

void FakeCourtSite::restoreApplicationRoute()
{
    QNetworkProxy::setApplicationProxy(previousApplicationProxy);
}

// Each failure returns early and leaves m_server null; it is set only once the server has started
// and has its handler.
FakeCourtSite::FakeCourtSite()
    : m_certificates(TestCertificates::generate({courtHost, storageHost, foreignHost}))
{
    if (!m_certificates.isValid())
        return;
    auto server = std::make_unique<TestHttpsServer>(m_certificates.serverConfiguration());
    if (!server->start())
        return;
    server->setHandler(&FakeCourtSite::respond);
    // An unset variable reads as 0, which means no delay.
    server->setTunnelDelay(std::chrono::milliseconds(qEnvironmentVariableIntValue("TESSARUNE_TEST_COURT_SITE_DELAY_MS")));
    m_server = std::move(server);
}

TestHttpsServer::Response FakeCourtSite::respond(const TestHttpsServer::Request &request)
{
    // The target is host and port, as in "name:443"; cutting at the last colon leaves the host.
    const QByteArray host = request.tunnelTarget.left(request.tunnelTarget.lastIndexOf(':'));
    if (host == courtHost.toLatin1()) {
        // The question mark is part of the match, so a list request without a query falls through
        // to courtPage() and gets a 404.
        if (request.path.startsWith("/api/getWsListBySdbhNew?"))
            return documentList(request.path.mid(request.path.indexOf('?') + 1));
        return courtPage(request.path);
    }
    if (host == storageHost.toLatin1())
        return storagePage(request.path);
    // Every other host answers with an ordinary page, so a visit there loads and can be noticed.
    return page("<p>foreign</p>");
}

QByteArray FakeCourtSite::certificateSha256() const
{
    return m_certificates.server.digest(QCryptographicHash::Sha256);
}

// The page name is joined on as it stands and may bring a query along, as
// "manifest-size?bytes=1000" does.
QUrl FakeCourtSite::pageURL(const QString &page)
{
    return QUrl(QStringLiteral("https://") + courtHost + QStringLiteral("/zxfw/") + page);
}

QByteArray FakeCourtSite::pdfBytes(const QString &fileName)
{
    // A PDF carries its creation time: make each one once, so every request gets the same bytes.
    static QHash<QString, QByteArray> made;
    if (const auto found = made.constFind(fileName); found != made.cend())
        return *found;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the painter and then the writer before the buffer is read, because
        // the PDF is complete only when painting has ended.
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Tessarune tests"));
        QPainter painter(&writer);
        painter.drawText(200, 400, fileName);
    }
    made.insert(fileName, buffer.data());
    return buffer.data();
}

// Needs a site that started, as it reads m_server unchecked. Only the start of the path is
// compared: /files/clicked-1 also matches clicked-10.pdf, so include the ending to ask for one
// file.
bool FakeCourtSite::wasRequested(const QString &host, const QByteArray &pathStart) const
{
    // Only tunnels to port 443 count; a request to the same host on another port is not found.
    const QByteArray tunnel = host.toLatin1() + ":443";
    for (const TestHttpsServer::Request &request : m_server->requests()) {
        if (request.tunnelTarget == tunnel && request.path.startsWith(pathStart))
            return true;
    }
    return false;
}
