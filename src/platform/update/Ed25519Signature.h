#pragma once

#include <QByteArray>

// Ed25519 signatures over whole messages, with OpenSSL.
namespace Ed25519Signature {

// `publicKey` is the raw 32-byte key, `signature` the raw 64 bytes.
bool verify(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature);

} // namespace Ed25519Signature
