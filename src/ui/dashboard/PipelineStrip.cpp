/*
 * Lays out the pipeline as a heading followed by a fixed row of stage buttons with chevrons
 * between them. Stages passed to the strip are handed to the buttons by position, and each button
 * keeps its stage so that a click can report the destination through stageActivated. The widgets
 * are created once; later calls only change their contents, while applyStyle recomputes the scaled
 * sizes. Both applyStyle methods reach layout items by index, so the order in which the
 * constructors add items matters.
 */
#include "ui/dashboard/PipelineStrip.h"

#include "ui/design/AppLabel.h"
#include "ui/design/Divider.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/SymbolIcon.h"
#include "ui/design/SymbolTile.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

PipelineStageButton::PipelineStageButton(const LayoutMetricsSource &metrics, QWidget *parent)
    : QAbstractButton(parent), m_metrics(metrics),
      m_tile(new SymbolTile(metrics, 27, 11, {}, AppPalette::info, {.radius = 6, .fillOpacity = 0.08}, this)),
      m_count(new AppLabel(metrics, QStringLiteral("0"),
                           AppFontStyle::scaled(14, AppFontWeight::bold, AppFontDesign::rounded), AppPalette::textPrimary,
                           this)),
      m_title(new AppLabel(metrics, {}, AppFontStyle::scaled(10, AppFontWeight::medium), AppPalette::textSecondary, this))
{
    setCursor(Qt::PointingHandCursor);
    // The labels inside draw in their own colours: with a button's background role they would take the
    // button text colour instead.
    setBackgroundRole(QPalette::Window);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->addWidget(m_count);
    texts->addWidget(m_title);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The equal stretches on both sides keep tile and texts centred together in the button's share
    // of the strip.
    row->addStretch(1);
    row->addWidget(m_tile, 0, Qt::AlignVCenter);
    row->addLayout(texts);
    row->addStretch(1);
    // Mouse events skip the children and reach the button, so its whole surface can be clicked.
    for (QWidget *child : {static_cast<QWidget *>(m_tile), static_cast<QWidget *>(m_count),
                           static_cast<QWidget *>(m_title)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    followStyle(this, metrics, [this] { applyStyle(); });
}

void PipelineStageButton::applyStyle()
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    static_cast<QHBoxLayout *>(layout())->setSpacing(metrics.s(8));
    // Item 2 of the row is the texts' layout, after the leading stretch and the tile. An item
    // inserted before it would make this cast wrong.
    static_cast<QVBoxLayout *>(layout()->itemAt(2)->layout())->setSpacing(metrics.s(1));
    setMinimumHeight(metrics.s(44));
}

void PipelineStageButton::setStage(const DeliveryPipelineStage &stage)
{
    // The whole stage is kept, as the strip reads its destination when the button is clicked.
    m_stage = stage;
    setObjectName(QStringLiteral("pipelineStage_") + stage.id);
    m_tile->setSymbol(stage.symbol, stage.tint);
    m_count->setText(QString::number(stage.count));
    m_title->setText(stage.title);
    setToolTip(stage.toolTip());
    setAccessibleName(stage.accessibleName());
}

// QAbstractButton leaves paintEvent pure virtual, so this override must exist even though it draws
// nothing.
void PipelineStageButton::paintEvent(QPaintEvent *)
{
    // The label is drawn by its children; the button itself has no background or border.
}

PipelineStrip::PipelineStrip(const LayoutMetricsSource &metrics, QWidget *parent)
    : QWidget(parent), m_metrics(metrics), m_heading(new QWidget(this)),
      m_separator(new Divider(Qt::Vertical, 0.75, this))
{
    auto *headingLayout = new QVBoxLayout(m_heading);
    headingLayout->setContentsMargins(0, 0, 0, 0);
    headingLayout->addWidget(
        new AppLabel(metrics, QStringLiteral("送达处理链"), AppFontStyle::scaled(12, AppFontWeight::bold),
                     AppPalette::textPrimary, m_heading));
    headingLayout->addWidget(new AppLabel(metrics, QStringLiteral("从短信到可核验归档"),
                                          AppFontStyle::scaled(9, AppFontWeight::medium), AppPalette::textTertiary,
                                          m_heading));

    auto *row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->addWidget(m_heading, 0, Qt::AlignVCenter);
    row->addWidget(m_separator, 0, Qt::AlignVCenter);
    // This empty spacer is item 2 of the row; applyStyle finds it there and gives it its scaled
    // width.
    row->addSpacing(0);
    for (int position = 0; position < 5; ++position) {
        auto *button = new PipelineStageButton(metrics, this);
        // The destination is read at the click, not captured here, so the connection stays right
        // after setStages replaces the stage.
        connect(button, &QAbstractButton::clicked, this,
                [this, button] { Q_EMIT stageActivated(button->stage().destination); });
        m_buttons.append(button);
        row->addWidget(button, 1);
        // Chevrons stand only between buttons: five buttons get four.
        if (position < 4) {
            auto *chevron = new SymbolIcon(QStringLiteral("chevron.right"), AppPalette::strongBorder, 8, this);
            chevron->setAccessibleName({});
            m_chevrons.append(chevron);
            row->addWidget(chevron, 0, Qt::AlignVCenter);
        }
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    followStyle(this, metrics, [this] { applyStyle(); });
}

void PipelineStrip::applyStyle()
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    auto *row = static_cast<QHBoxLayout *>(layout());
    row->setContentsMargins(metrics.s(14), 0, metrics.s(14), 0);
    static_cast<QVBoxLayout *>(m_heading->layout())->setSpacing(metrics.s(4));
    m_heading->setFixedWidth(metrics.s(132));
    m_separator->setFixedHeight(metrics.s(34));
    // The separator's trailing padding.
    if (QSpacerItem *padding = row->itemAt(2)->spacerItem())
        padding->changeSize(metrics.s(8), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    for (QWidget *chevron : std::as_const(m_chevrons))
        static_cast<SymbolIcon *>(chevron)->setPixelSize(metrics.t(8));
    setMinimumHeight(metrics.s(62));
    // A layout does not notice changeSize on a spacer item, so it must be invalidated for the new
    // width to take effect.
    row->invalidate();
}

void PipelineStrip::setStages(const QList<DeliveryPipelineStage> &stages)
{
    // The shorter list sets the limit: stages beyond the fifth are ignored, and with only three
    // stages the last two buttons keep what they showed before.
    for (qsizetype position = 0; position < stages.size() && position < m_buttons.size(); ++position)
        m_buttons.at(position)->setStage(stages.at(position));
}
