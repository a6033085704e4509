/*
 * Shows a fixed symbol and two lines of text, centred by equal stretches above and below. It keeps
 * no state and takes no input; just the sizes change, through the style callback.
 */
#include "HearingSearchEmptyState.h"

#include "ui/design/AppLabel.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/SymbolIcon.h"

#include <QVBoxLayout>

HearingSearchEmptyState::HearingSearchEmptyState(const LayoutMetricsSource &metrics, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("hearingSearchEmptyState"));
    auto *symbol = new SymbolIcon(QStringLiteral("magnifyingglass"), AppPalette::informational);
    auto *column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    column->addWidget(new AppLabel(metrics, QStringLiteral("没有符合搜索条件的日程"), AppFontStyle::scaled(16, AppFontWeight::semibold)),
                      0, Qt::AlignHCenter);
    column->addWidget(new AppLabel(metrics, QStringLiteral("清除搜索词后查看全部已写入案件。"), AppFontStyle::scaled(12),
                                   AppPalette::textSecondary),
                      0, Qt::AlignHCenter);
    column->addStretch(1);
    // Spacing follows the s scale and the symbol the t scale. The callback holds the metrics by
    // reference, so they must outlive this widget.
    followStyle(this, metrics, [&metrics, column, symbol] {
        column->setSpacing(metrics.metrics().s(10));
        symbol->setPixelSize(metrics.metrics().t(28));
    });
}
