#pragma once

#include "documents/TestCertificates.h"
#include "documents/TestHttpsServer.h"
#include "model/CourtHosts.h"

#include <QByteArray>
#include <QNetworkProxy>
#include <QString>
#include <QUrl>

#include <memory>

// A stand-in for the court's delivery site on this machine: delivery pages on the court host, the
// document list behind them, PDFs and a forging frame on the storage host. It is reached over HTTPS
// through the test server's proxy under real host names; its certificate comes from a throw-away
// authority. With TESSARUNE_TEST_COURT_SITE_DELAY_MS set, the site answers each connection only that many
// milliseconds late, so a browser that is slow to start can be tried on purpose.
class FakeCourtSite
{
public:
    static inline const QString courtHost = QStringLiteral("zxfw.court.test");
    static inline const QString storageHost = QStringLiteral("oss.court.test");
    static inline const QString foreignHost = QStringLiteral("evil.test");

    // One site for the whole test process, so its proxy address never changes.
    static FakeCourtSite &shared();

    bool isValid() const { return m_server != nullptr; }
    CourtHosts hosts() const { return {.deliveryPageHost = courtHost, .documentStorageHost = storageHost}; }
    QNetworkProxy proxy() const { return m_server->proxy(); }
    QByteArray certificateSha256() const;
    QSslConfiguration clientConfiguration() const { return m_certificates.clientConfiguration(); }

    // "https://zxfw.court.test/zxfw/<page>"
    static QUrl pageURL(const QString &page);
    // The bytes the storage host serves for a file name: a real PDF naming the file.
    static QByteArray pdfBytes(const QString &fileName);

    // A suite that reaches the site routes the whole application through its proxy while it runs; the
    // proxy before is put back after.
    static void routeApplication();
    static void restoreApplicationRoute();

    // Requests that reached the site so far, from any test.
    QList<TestHttpsServer::Request> requests() const { return m_server->requests(); }
    bool wasRequested(const QString &host, const QByteArray &pathStart = "/") const;

private:
    FakeCourtSite();
    static TestHttpsServer::Response respond(const TestHttpsServer::Request &request);

    TestCertificates m_certificates;
    std::unique_ptr<TestHttpsServer> m_server;
    static inline QNetworkProxy previousApplicationProxy;
};
