#pragma once

#include <QString>

#include <optional>

class DeliveryStore;

// The store work that quitting would cut short.
struct QuitWarningInput {
    bool isProcessingDeliveries = false;
    bool isSyncing = false;
    bool isDownloading = false;
    bool isArchiving = false;

    bool operator==(const QuitWarningInput &) const = default;
};

// The question asked before the last window closes while that work runs.
struct QuitWarning {
    QString question {};
    QString message {};
    QString actionTitle {};

    bool operator==(const QuitWarning &) const = default;
};

QuitWarningInput quitWarningInput(const DeliveryStore &store);

// Nothing when quitting interrupts nothing. A processing run names itself first: it also downloads and archives.
std::optional<QuitWarning> quitWarning(const QuitWarningInput &input);
