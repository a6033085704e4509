#pragma once

#include "ui/inbox/DeliveryDetailSectionBody.h"
#include "ui/inbox/DownloadStatusContent.h"
#include "ui/inbox/SummonsSectionContent.h"

#include <optional>

// The download section: the one status row, the merge controls while the staged files are all in
// place, the merge outcome, and the summonses with their hearing-calendar state.
class DownloadStatusSection final : public DeliveryDetailSectionBody
{
public:
    using DeliveryDetailSectionBody::DeliveryDetailSectionBody;

    void present();

private:
    struct Shown {
        DownloadStatusRow row {};
        std::optional<MergeControls> merge {};
        std::optional<MergeOutcomeLine> mergeOutcome {};
        QList<SummonsRow> summons {};
        SummonsHeader summonsHeader {};

        bool operator==(const Shown &) const = default;
    };

    void addSummonsBlock(const Shown &shown);

    std::optional<Shown> m_shown;
};
