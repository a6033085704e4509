#pragma once

#include <QString>

#include <optional>

// Whether the hidden web engine can start in this process: its helper program is installed, and a
// process running as root has the sandbox turned off (Chromium refuses to start otherwise).
namespace WebEngineAvailability {

// Why it cannot start; none when it can.
std::optional<QString> unavailableReason();

} // namespace WebEngineAvailability
