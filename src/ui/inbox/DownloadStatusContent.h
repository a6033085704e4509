#pragma once

#include "documents/StagedPDFMergeState.h"
#include "model/CaseArchiveState.h"
#include "model/CourtDownloadState.h"
#include "model/DeliveryTaskStatus.h"
#include "ui/design/AppPalette.h"

#include <QString>

#include <optional>

// The download section: one status row condensed from the task's status and its four operation
// states, the merge controls and the merge outcome line. Pure.

struct DownloadStatusInput {
    DeliveryTaskStatus status = DeliveryTaskStatus::pendingReview;
    bool isFinallyIgnored = false;
    bool hasDocuments = false;
    bool hasMessageDocumentTitle = false;
    bool hasOriginalURL = false;
    bool hasMatchedCasePath = false;
    CourtDownloadState download {};
    StagedPDFMergeState merge {};
    CaseArchiveState archive {};
    CaseArchiveState rearchive {};
};

struct DownloadStatusRow {
    QString symbol {};
    AppPalette::Token tint = AppPalette::informational;
    QString title {};
    QString detail {};
    bool showsSpinner = false;

    bool operator==(const DownloadStatusRow &) const = default;
};
DownloadStatusRow downloadStatusRow(const DownloadStatusInput &input);

struct MergeControls {
    QString mergeTitle {};
    bool mergeEnabled = false;
    QString mergeHelp {};

    bool operator==(const MergeControls &) const = default;
};
MergeControls mergeControls(const StagedPDFMergeState &merge, bool canMerge, qsizetype documentCount);

struct MergeOutcomeLine {
    QString symbol {};
    AppPalette::Token tint = AppPalette::textSecondary;
    QString text {};

    bool operator==(const MergeOutcomeLine &) const = default;
};
// Nothing while idle, and nothing for a success once the task left `downloaded`.
std::optional<MergeOutcomeLine> mergeOutcomeLine(const StagedPDFMergeState &merge, DeliveryTaskStatus status);

// When the file manager could not show the staging folder.
QString stagingFolderOpenFailedMessage();
