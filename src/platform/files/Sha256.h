#pragma once

#include <QByteArray>
#include <QString>

// SHA-256 through OpenSSL, read in 1 MiB chunks.
class Sha256
{
public:
    static QByteArray ofBytes(const QByteArray &bytes);
    // Reads the file without following a symbolic link; throws FileSystemError.
    static QByteArray ofFile(const QString &path);
    static QByteArray ofDescriptor(int descriptor);
    static QString hex(const QByteArray &digest) { return QString::fromLatin1(digest.toHex()); }
};
