#pragma once

#include <QString>

// The state of one outside connection (Messages, case directory, audit log, calendar). Only the
// cases with a detail carry one.
struct ServiceConnectionState {
    enum class Kind { notChecked, checking, available, permissionRequired, failed };

    Kind kind = Kind::notChecked;
    QString detail {};

    bool operator==(const ServiceConnectionState &) const = default;

    static ServiceConnectionState notChecked() { return {}; }
    // For the case directory this marks a re-index in progress, which the guards treat as busy.
    static ServiceConnectionState checking() { return {.kind = Kind::checking}; }
    static ServiceConnectionState available(QString detail) { return {Kind::available, std::move(detail)}; }
    static ServiceConnectionState permissionRequired(QString detail)
    {
        return {Kind::permissionRequired, std::move(detail)};
    }
    static ServiceConnectionState failed(QString detail) { return {Kind::failed, std::move(detail)}; }
};
