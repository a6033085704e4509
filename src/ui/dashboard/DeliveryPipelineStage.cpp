/*
 * Turns the dashboard's counts into the pipeline's stages by pairing each number with its fixed
 * texts, symbol, colour and target section. PipelineStrip assigns stages to its buttons by
 * position, so the order here is the order on screen.
 */
#include "ui/dashboard/DeliveryPipelineStage.h"

QList<DeliveryPipelineStage> pipelineStages(const DashboardCounts &counts)
{
    // The first two stages both lead to the inbox, so a destination does not identify a stage.
    return {
        {QStringLiteral("inbox"), QStringLiteral("在途送达"), counts.active, QStringLiteral("tray.full"),
         AppPalette::info, AppSection::inbox},
        {QStringLiteral("download"), QStringLiteral("可下载"), counts.downloadable, QStringLiteral("arrow.down.doc"),
         AppPalette::accent, AppSection::inbox},
        {QStringLiteral("review"), QStringLiteral("异常闸门"), counts.pendingReview,
         QStringLiteral("exclamationmark.triangle"), AppPalette::negative, AppSection::review},
        {QStringLiteral("archive"), QStringLiteral("待归档"), counts.pendingArchive,
         QStringLiteral("tray.and.arrow.down"), AppPalette::warning, AppSection::downloaded},
        {QStringLiteral("closed"), QStringLiteral("已闭环"), counts.completed, QStringLiteral("checkmark.seal"),
         AppPalette::positive, AppSection::archived},
    };
}
