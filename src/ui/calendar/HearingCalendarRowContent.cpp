/*
 * Turns one hearing item and two flags into the texts and colours of a schedule row. The
 * historical flag picks between two colour sets, and the selected flag decides whether the fill
 * and bar exist at all.
 */
#include "HearingCalendarRowContent.h"

#include "HearingCalendarDateFormatter.h"

#include <QStringList>

HearingCalendarRowContent HearingCalendarRowContent::make(const HearingCalendarCaseItem &item, bool isSelected,
                                                          bool isHistorical)
{
    // An empty court or venue still counts as a part; only an absent one is left out.
    QStringList parts;
    if (item.courtName)
        parts.append(*item.courtName);
    if (item.venue)
        parts.append(*item.venue);

    // The separator stands only between parts: a court "A" with a venue "B" gives "A · B", a venue
    // alone gives "B", and neither gives an empty string.
    HearingCalendarRowContent content{
        .caseNumber = item.caseNumber,
        .date = HearingCalendarDateFormatter::rowDateFormatter().string(item.startAt),
        .details = parts.join(QStringLiteral(" · ")),
        .tileTint = isHistorical ? AppPalette::textTertiary : AppPalette::positive,
        .caseNumberColor = isHistorical ? AppPalette::textSecondary : AppPalette::textPrimary,
        .dateColor = isHistorical ? AppPalette::textTertiary : AppPalette::positive,
    };
    // Without a selection both optionals stay empty, which tells the painter apart from a row that
    // has a colour.
    if (isSelected) {
        content.background = isHistorical ? AppColorStyle::of(AppPalette::textTertiary, 0.12)
                                          : AppColorStyle::of(AppPalette::brandSoft, 0.52);
        content.selectionBar = isHistorical ? AppPalette::textTertiary : AppPalette::brand;
    }
    return content;
}
