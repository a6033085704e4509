/*
 * Builds a throwaway certificate authority and a server certificate by running the openssl command
 * in a temporary folder, then reads the results into Qt's SSL types. Two configurations come from
 * the same set: one makes a client accept this authority, the other gives a server its chain and
 * key. A failed step yields an empty set, so callers check isValid() before using either
 * configuration.
 */
#include "TestCertificates.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {
// Blocks until the command ends. A program that cannot start, runs past 30 seconds, crashes or
// exits with a nonzero code all give false.
bool runOpenssl(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// An unreadable file gives empty bytes, which parse to a null certificate or key and so make
// isValid() false.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}

TestCertificates TestCertificates::generate(const QStringList &hostNames)
{
    // The folder and the private keys in it are deleted on return, so everything needed is loaded
    // into memory before then.
    QTemporaryDir folder;
    if (!folder.isValid())
        return {};
    const QString path = folder.path();
    // Two hosts a.test and b.test become "DNS:a.test,DNS:b.test", so one certificate covers both.
    QStringList alternativeNames;
    for (const QString &host : hostNames)
        alternativeNames.append(QStringLiteral("DNS:") + host);
    {
        // The enclosing block closes the file, which flushes it to disk before openssl reads it.
        QFile extensions(path + QStringLiteral("/server.ext"));
        if (!extensions.open(QIODevice::WriteOnly))
            return {};
        extensions.write("basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\n"
                         "extendedKeyUsage=serverAuth\nsubjectAltName=");
        extensions.write(alternativeNames.join(QLatin1Char(',')).toUtf8());
        extensions.write("\n");
    }
    // With -nodes the keys are written without a passphrase, so no command stops to ask for one.
    const QStringList curve = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                               QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // The order matters: the last command signs server.csr with ca.key, both made by the commands
    // before it, and && stops at the first failure.
    const bool made =
        runOpenssl(path, QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + curve
                             + QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                                           QStringLiteral("ca.crt"), QStringLiteral("-days"), QStringLiteral("2"),
                                           QStringLiteral("-subj"), QStringLiteral("/CN=Tessarune Test Authority"),
                                           QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                           QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign")})
        && runOpenssl(path, QStringList{QStringLiteral("req")} + curve
                                + QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                                              QStringLiteral("server.csr"), QStringLiteral("-subj"),
                                              QStringLiteral("/CN=") + hostNames.value(0)})
        && runOpenssl(path, {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
                             QStringLiteral("-CA"), QStringLiteral("ca.crt"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                             QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"),
                             QStringLiteral("-extfile"), QStringLiteral("server.ext"), QStringLiteral("-out"),
                             QStringLiteral("server.crt")});
    if (!made)
        return {};
    return TestCertificates{
        .authority = QSslCertificate(contentsOf(path + QStringLiteral("/ca.crt")), QSsl::Pem),
        .server = QSslCertificate(contentsOf(path + QStringLiteral("/server.crt")), QSsl::Pem),
        .serverKey = QSslKey(contentsOf(path + QStringLiteral("/server.key")), QSsl::Ec, QSsl::Pem),
    };
}

QSslConfiguration TestCertificates::clientConfiguration() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // This replaces the default authorities, so certificates from public ones fail with this
    // configuration.
    configuration.setCaCertificates({authority});
    return configuration;
}

QSslConfiguration TestCertificates::serverConfiguration() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // The server's own certificate has to come first, followed by its issuer.
    configuration.setLocalCertificateChain({server, authority});
    configuration.setPrivateKey(serverKey);
    // Clients are not asked for a certificate.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}
