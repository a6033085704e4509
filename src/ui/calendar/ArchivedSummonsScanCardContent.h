#pragma once

#include "hearing/ArchivedSummonsScanProgress.h"
#include "hearing/ArchivedSummonsScanSummary.h"
#include "ui/design/AppPalette.h"

#include <QString>

#include <optional>

// The scan result card: the case being read and the share done while a scan runs, else its final
// message. The page shows the card only while a progress or a message is published.
struct ArchivedSummonsScanCardContent {
    struct Input {
        bool isScanning = false;
        std::optional<ArchivedSummonsScanProgress> progress {};
        std::optional<QString> message {};
        std::optional<ArchivedSummonsScanSummary> summary {};
    };

    bool isShown = false;
    QString symbol {};
    // The symbol, its tile and the card's outline. A summary decides it even while a scan runs.
    AppPalette::Token tint = AppPalette::informational;
    bool showsProgress = false;
    QString title {};       // "正在读取 …" with the progress, else "历史传票扫描结果"
    int progressValue = 0;
    int progressTotal = 1;  // never below 1
    QString detail {};      // the count line with the progress, else the message

    bool operator==(const ArchivedSummonsScanCardContent &) const = default;

    static ArchivedSummonsScanCardContent make(const Input &input);
};
