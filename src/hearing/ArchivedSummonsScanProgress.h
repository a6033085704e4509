#pragma once

#include <QString>

// Where a running scan of archived summonses stands.
struct ArchivedSummonsScanProgress {
    int completedCaseCount = 0;
    int totalCaseCount = 0;
    QString currentCaseNumber {}; // "未识别案号" when the task has none

    bool operator==(const ArchivedSummonsScanProgress &) const = default;
};
