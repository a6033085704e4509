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
    // Copies everything `input` holds to `output` (at its current position) and returns the digest of
    // the bytes copied, so a copy and its check read the source once. Throws FileSystemError.
    static QByteArray ofCopy(int input, int output);
    static QString hex(const QByteArray &digest) { return QString::fromLatin1(digest.toHex()); }
};
