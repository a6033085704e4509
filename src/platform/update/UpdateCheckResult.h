#pragma once

#include "platform/update/UpdateRelease.h"

#include <optional>

// What a check found: no feed configured, nothing newer, or a newer release.
struct UpdateCheckResult {
    enum class Kind { notConfigured, upToDate, updateAvailable };

    Kind kind = Kind::notConfigured;
    std::optional<UpdateRelease> release {};

    bool operator==(const UpdateCheckResult &) const = default;
};
