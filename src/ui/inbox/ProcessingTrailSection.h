#pragma once

#include "model/DeliveryDocument.h"
#include "ui/inbox/DeliveryDetailSectionBody.h"

#include <QList>
#include <QString>

#include <optional>

// The processing trail: the task's accumulated note and its documents with their local paths.
class ProcessingTrailSection final : public DeliveryDetailSectionBody
{
public:
    using DeliveryDetailSectionBody::DeliveryDetailSectionBody;

    void present();

private:
    struct Shown {
        QString note {};
        QList<DeliveryDocument> documents {};

        bool operator==(const Shown &) const = default;
    };

    std::optional<Shown> m_shown;
};
