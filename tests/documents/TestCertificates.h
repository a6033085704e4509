#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QStringList>

// A certificate authority and one server certificate for the given host names, made with the openssl
// command for this test run only.
struct TestCertificates {
    QSslCertificate authority {};
    QSslCertificate server {};
    QSslKey serverKey {};

    bool isValid() const { return !authority.isNull() && !server.isNull() && !serverKey.isNull(); }

    static TestCertificates generate(const QStringList &hostNames);

    // What a client trusting only this authority uses.
    QSslConfiguration clientConfiguration() const;
    // What the test server presents.
    QSslConfiguration serverConfiguration() const;
};
