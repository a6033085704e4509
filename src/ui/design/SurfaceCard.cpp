/*
 * Builds a padded card from two nested layouts: the outer one holds the scaled padding, the inner
 * one the caller's content. Padding changes go through applyStyle, and the background is painted
 * on demand. The metrics source is held by reference and must outlive the card.
 */
#include "ui/design/SurfaceCard.h"

#include "ui/design/AppPalette.h"
#include "ui/design/DropShadow.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/RoundedPanel.h"

#include <QPainter>
#include <QVBoxLayout>

SurfaceCard::SurfaceCard(const LayoutMetricsSource &metrics, int padding, Height height, QWidget *parent)
    : QWidget(parent), m_metrics(metrics), m_padding(padding), m_frame(new QVBoxLayout(this)),
      m_content(new QVBoxLayout)
{
    m_frame->setSpacing(0);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_frame->addLayout(m_content);
    // Takes the spare height, so content stays at the top when the card is taller than it needs.
    m_frame->addStretch(1);
    // A content card may still grow past its size hint: wrapped texts need more height at a narrower width
    // than the hint measures.
    setSizePolicy(QSizePolicy::Expanding, height == Height::fill ? QSizePolicy::Expanding : QSizePolicy::Preferred);
    new DropShadow(this, {.color = QColor(0, 0, 0), .opacity = 0.035, .cornerRadius = 10, .blurRadius = 10,
                          .offsetY = 3});
    followStyle(this, metrics, [this] { applyStyle(); });
}

void SurfaceCard::setPadding(int padding)
{
    // Kept unscaled; applyStyle scales it afresh each time, so repeated style changes don't
    // compound.
    m_padding = padding;
    applyStyle();
}

void SurfaceCard::applyStyle()
{
    const int padding = m_metrics.metrics().s(m_padding);
    m_frame->setContentsMargins(padding, padding, padding, padding);
    update();
}

void SurfaceCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintRoundedPanel(painter, rect(), 10, AppPalette::color(AppPalette::surface),
                      AppPalette::color(AppPalette::border, 0.72));
}
