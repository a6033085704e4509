#pragma once

#include "model/DeliveryTask.h"
#include "ui/inbox/DeliveryDetailSectionBody.h"

#include <optional>

// Where the task's documents go or went: the matched folder with its basis and the open button, the
// earlier archive folders behind a disclosure, or why nothing matched; then the matching note.
class CaseMatchSection final : public DeliveryDetailSectionBody
{
public:
    using DeliveryDetailSectionBody::DeliveryDetailSectionBody;

    void present();

private:
    struct Shown {
        QUuid taskID {};
        DeliveryTaskStatus status = DeliveryTaskStatus::pendingReview;
        std::optional<QString> matchedCasePath {};
        std::optional<CaseMatchBasis> matchBasis {};
        std::optional<QString> reviewReason {};
        std::optional<QList<CaseArchiveDirectoryRecord>> records {};
        bool historyExpanded = false;

        bool operator==(const Shown &) const = default;
    };

    QWidget *matchedBlock(const DeliveryTask &task);

    std::optional<Shown> m_shown;
    bool m_historyExpanded = false;
};
