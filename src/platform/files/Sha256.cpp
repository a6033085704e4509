/*
 * Feeds bytes to an OpenSSL digest context, from memory or from a descriptor, and returns the raw
 * digest; hex() makes text of it. Descriptors are read by offset from byte 0, so the result does
 * not depend on their current position, which stays as it was.
 */
#include "Sha256.h"

#include "platform/files/PosixFiles.h"

#include <openssl/evp.h>

#include <memory>

namespace {
// Lets the context be freed also when a read or write throws halfway through.
struct DigestContextDeleter {
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextDeleter>;

DigestContext startedDigest()
{
    DigestContext context(EVP_MD_CTX_new());
    Q_ASSERT(context);
    EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr);
    return context;
}

QByteArray finished(EVP_MD_CTX *context)
{
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, reinterpret_cast<unsigned char *>(digest.data()), &length);
    // The buffer has room for OpenSSL's largest digest, 64 bytes; SHA-256 fills 32, and the rest
    // is cut off.
    digest.truncate(int(length));
    return digest;
}
}

QByteArray Sha256::ofBytes(const QByteArray &bytes)
{
    DigestContext context = startedDigest();
    EVP_DigestUpdate(context.get(), bytes.constData(), size_t(bytes.size()));
    return finished(context.get());
}

QByteArray Sha256::ofDescriptor(int descriptor)
{
    DigestContext context = startedDigest();
    constexpr qint64 chunk = 1 << 20;
    QByteArray buffer(chunk, Qt::Uninitialized);
    qint64 offset = 0;
    for (;;) {
        const qint64 count = PosixFiles::readAt(descriptor, buffer.data(), chunk, offset);
        // A short read is no end: a file of 2.5 MiB may come as 1 MiB, 1 MiB, 0.5 MiB and then 0.
        if (count == 0)
            break;
        EVP_DigestUpdate(context.get(), buffer.constData(), size_t(count));
        offset += count;
    }
    return finished(context.get());
}

QByteArray Sha256::ofFile(const QString &path)
{
    const FileDescriptor file = PosixFiles::openForReading(path);
    return ofDescriptor(file.get());
}

// The digest covers the bytes as read from `input`; `output` is not read back. If a write throws,
// no digest is returned and `output` may hold part of the copy.
QByteArray Sha256::ofCopy(int input, int output)
{
    DigestContext context = startedDigest();
    constexpr qint64 chunk = 1 << 20;
    QByteArray buffer(chunk, Qt::Uninitialized);
    qint64 offset = 0;
    for (;;) {
        const qint64 count = PosixFiles::readAt(input, buffer.data(), chunk, offset);
        if (count == 0)
            break;
        EVP_DigestUpdate(context.get(), buffer.constData(), size_t(count));
        // writeAll continues after partial writes and repeats calls interrupted by a signal.
        PosixFiles::writeAll(output, QByteArray::fromRawData(buffer.constData(), count));
        offset += count;
    }
    return finished(context.get());
}
