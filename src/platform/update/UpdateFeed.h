#pragma once

#include "platform/update/UpdateRelease.h"

#include <QByteArray>

// The signed release feed: a JSON envelope {"feed": base64 of the release JSON, "signature": base64
// Ed25519 signature of those bytes}. The release JSON names "version", "notes", "packageURL",
// "packageSize" and "packageSignature".
namespace UpdateFeed {

// The release the envelope vouches for; throws UpdateError (unsigned, badly signed, malformed).
UpdateRelease verifiedRelease(const QByteArray &envelope, const QByteArray &publicKey);

} // namespace UpdateFeed
