/*
 * Lays out the guidance steps as numbered rows with wrapping text and paints one outlined panel
 * behind them all. The rows are built once in the constructor and do not change afterwards.
 * Colours of the panel are looked up on each paint, so a change of appearance needs only an
 * update.
 */
#include "GuidanceStepList.h"

#include "ui/design/AppAppearance.h"
#include "ui/design/AppLabel.h"
#include "ui/design/Divider.h"
#include "ui/design/RoundedPanel.h"
#include "ui/settings/StepNumberTile.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

GuidanceStepList::GuidanceStepList(const LayoutMetricsSource &metrics, const QStringList &steps, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("guidanceSteps"));
    auto *column = new QVBoxLayout(this);
    // No outer margin: the panel fills the whole widget and each row brings its own padding, which
    // lets the dividers reach beyond the padding.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (qsizetype offset = 0; offset < steps.size(); ++offset) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(10);
        row->addWidget(new StepNumberTile(int(offset + 1), this), 0, Qt::AlignTop);
        auto *text = new AppLabel(metrics, steps[offset], AppFontStyle::scaled(13), AppPalette::textPrimary, this);
        // Numbered from 1 like the tile, so the first step is named "guidanceStep1".
        text->setObjectName(QStringLiteral("guidanceStep%1").arg(offset + 1));
        text->setWordWrap(true);
        row->addWidget(text, 1, Qt::AlignTop);
        column->addLayout(row);
        // Dividers go between rows only: four steps get three, a single step none.
        if (offset + 1 < steps.size()) {
            auto *separator = new Divider(Qt::Horizontal, 1.0, this);
            separator->setIndent(46);
            column->addWidget(separator);
        }
    }
    connect(&AppAppearance::shared(), &AppAppearance::changed, this, qOverload<>(&QWidget::update));
}

void GuidanceStepList::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintRoundedPanel(painter, rect(), 8, AppPalette::color(AppPalette::surface), AppPalette::color(AppPalette::border));
}
