/*
 * Checks a detached Ed25519 signature with OpenSSL's one-shot call. Wrong lengths and OpenSSL
 * failures give false, just as a bad signature does.
 */
#include "Ed25519Signature.h"

#include <openssl/evp.h>

#include <memory>

namespace {

// Lets unique_ptr release OpenSSL's objects on every return path.
struct KeyFree {
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

} // namespace

namespace Ed25519Signature {

bool verify(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature)
{
    // The key call below reads 32 bytes whatever the array holds, so the length is settled first.
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    const std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(publicKey.constData()), 32));
    const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    // No digest is named because Ed25519 does its own hashing.
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Errors may be negative, which would convert to true; only 1 means valid.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char *>(message.constData()),
                            size_t(message.size()))
           == 1;
}

} // namespace Ed25519Signature
