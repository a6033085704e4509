/*
 * Turns a delivery status into the text, symbol and tint of a badge. Both the constructor and
 * setStatus end in setContent, which sets look, symbol and text together.
 */
#include "ui/design/StatusBadge.h"

namespace {

// Symbol and text in the status's tint on a faint fill of it, outlined a little stronger.
Badge::Look statusLook(AppPalette::Token tint)
{
    // Text and fill share one token, so a single tint recolours the whole badge; only the
    // opacities differ.
    return {.font = AppFontStyle::scaled(11, AppFontWeight::semibold),
            .text = tint,
            .fill = tint,
            .fillOpacity = 0.08,
            .outlineOpacity = 0.16,
            .horizontalPadding = 8,
            .verticalPadding = 5,
            .cornerRadius = 6,
            .textAlignment = Qt::AlignLeft | Qt::AlignVCenter};
}

} // namespace

StatusBadge::StatusBadge(const LayoutMetricsSource &metrics, DeliveryTaskStatus status, std::optional<QString> title,
                         QWidget *parent)
    : Badge(metrics, statusLook(AppPalette::textSecondary), parent)
{
    // Replaces the neutral look handed to the base class, which needs one before the status is
    // evaluated.
    setStatus(status, title);
}

void StatusBadge::setStatus(DeliveryTaskStatus status, std::optional<QString> title)
{
    setContent(statusBadgeContent(status, title));
}

void StatusBadge::setContent(const StatusBadgeContent &content)
{
    setLook(statusLook(content.tint));
    setSymbolName(content.symbol);
    setText(content.text);
}
