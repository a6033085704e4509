/*
 * Paints a rounded, outlined background behind content that callers add to an inner layout. An
 * outer layout without margins holds that inner one. A change of appearance needs a repaint alone,
 * because the colours are looked up at each paint and no size depends on them.
 */
#include "ui/design/DetailPane.h"

#include "ui/design/AppAppearance.h"
#include "ui/design/AppPalette.h"
#include "ui/design/RoundedPanel.h"

#include <QPainter>
#include <QVBoxLayout>

DetailPane::DetailPane(QWidget *parent) : QWidget(parent), m_content(new QVBoxLayout)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(0);
    frame->addLayout(m_content);
    // Takes whatever height the content leaves, so sections stay at the top instead of spreading
    // down the pane.
    frame->addStretch(1);
    connect(&AppAppearance::shared(), &AppAppearance::changed, this, qOverload<>(&QWidget::update));
}

void DetailPane::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintRoundedPanel(painter, rect(), 8, AppPalette::color(AppPalette::canvas, 0.48),
                      AppPalette::color(AppPalette::border, 0.82));
}
