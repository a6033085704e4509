/*
 * Lays out the calendar connection state on a symbol tile card: the base class supplies the tile,
 * title, detail and row, and a state chip, a button and a spinner are added to that row.
 * setContent pushes one ready-made content value into the widgets. The card does not look at the
 * content's action; a click only leaves as actionRequested, for the receiver to interpret.
 */
#include "CalendarConnectionCard.h"

#include "ui/design/ActivityIndicator.h"
#include "ui/design/AppButton.h"
#include "ui/design/AppLabel.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/SymbolTile.h"
#include "ui/design/TagLabel.h"

#include <QHBoxLayout>

CalendarConnectionCard::CalendarConnectionCard(const LayoutMetricsSource &metrics, QWidget *parent)
    : SymbolTileCard(metrics, {}, parent)
    , m_stateWord(new TagLabel(metrics, AppFontStyle::scaled(10, AppFontWeight::semibold), AppPalette::informational,
                               TagLabel::Chip{.fillOpacity = 0.08, .cornerRadius = 5}))
    , m_button(new AppButton(metrics, AppButton::Style::secondary, {}))
    , m_spinner(new ActivityIndicator({.trackOpacity = 0.25, .lineDivisor = 9, .stepInterval = 75}, 16))
{
    setObjectName(QStringLiteral("calendarConnectionCard"));
    m_stateWord->setObjectName(QStringLiteral("calendarConnectionState"));
    m_button->setObjectName(QStringLiteral("calendarConnectionButton"));
    m_spinner->setObjectName(QStringLiteral("calendarConnectionSpinner"));
    m_spinner->setAccessibleName(QStringLiteral("正在进行"));
    detail()->setMaximumLineCount(2);
    detail()->setWordWrap(true);
    row()->addWidget(m_stateWord);
    row()->addWidget(m_button);
    row()->addWidget(m_spinner);
    connect(m_button, &QPushButton::clicked, this, &CalendarConnectionCard::actionRequested);
    // The spinner is given a resolved colour instead of a palette token, so the colour has to be
    // looked up and handed over again from this callback.
    followStyle(this, metrics, [this] { m_spinner->setColor(AppPalette::color(AppPalette::textSecondary)); });
}

void CalendarConnectionCard::setContent(const CalendarConnectionCardContent &content)
{
    tile()->setSymbol(content.symbol, content.tint);
    title()->setText(content.title);
    detail()->setText(content.detail);
    // The label is capped at two lines, so the tooltip carries the whole text.
    detail()->setToolTip(content.detail);
    m_stateWord->setText(content.stateWord);
    m_stateWord->setColor(content.tint);
    m_button->setText(content.actionTitle);
    // One flag drives both widgets in opposite directions, so the row shows either the button or
    // the spinner.
    m_button->setVisible(!content.showsSpinner);
    m_spinner->setVisible(content.showsSpinner);
}
