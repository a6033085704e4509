#pragma once

#include "model/DeliveryTaskStatus.h"
#include "ui/design/Badge.h"
#include "ui/design/StatusBadgeContent.h"

#include <optional>

class LayoutMetricsSource;

// A delivery's status as a small tinted capsule of symbol and text. Knows only the status, or the content it is
// given: a finally ignored task reads "初步忽略" unless the caller passes its own title.
class StatusBadge final : public Badge
{
    Q_OBJECT

public:
    StatusBadge(const LayoutMetricsSource &metrics, DeliveryTaskStatus status,
                std::optional<QString> title = std::nullopt, QWidget *parent = nullptr);

    void setStatus(DeliveryTaskStatus status, std::optional<QString> title = std::nullopt);
    void setContent(const StatusBadgeContent &content);
};
