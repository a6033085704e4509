#pragma once

#include "documents/TestCertificates.h"
#include "model/CourtHosts.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QString>

#include <memory>

class TestHttpsServer;

// A document a delivery page announces: its file on the storage host and the title the page gives it.
struct CourtSiteDocument {
    QString fileName {};
    QString title {};
    QByteArray bytes {};
};

// A court delivery site on a local HTTPS server that is also the proxy: each delivery has a page whose
// script asks for its document list, and the storage host serves the listed PDFs.
class CourtDeliverySite
{
public:
    static inline const QString courtHost = QStringLiteral("zxfw.e2e.test");
    static inline const QString storageHost = QStringLiteral("oss.e2e.test");

    // Deliveries by the name their link ends in.
    explicit CourtDeliverySite(QMap<QString, QList<CourtSiteDocument>> deliveries);
    ~CourtDeliverySite();

    bool isValid() const { return m_server != nullptr; }
    // The link a court message of this delivery carries.
    static QString deliveryLink(const QString &delivery);

    QNetworkProxy proxy() const;
    CourtHosts hosts() const { return {.deliveryPageHost = courtHost, .documentStorageHost = storageHost}; }
    QSslConfiguration clientConfiguration() const { return m_certificates.clientConfiguration(); }
    QByteArray certificateSha256() const { return m_certificates.server.digest(QCryptographicHash::Sha256); }
    // PDFs fetched so far, over all deliveries.
    int pdfRequestCount() const;

private:
    TestCertificates m_certificates;
    QMap<QString, QList<CourtSiteDocument>> m_deliveries;
    std::unique_ptr<TestHttpsServer> m_server;
};
