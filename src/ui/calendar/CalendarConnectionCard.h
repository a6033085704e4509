#pragma once

#include "CalendarConnectionCardContent.h"

#include "ui/design/SymbolTileCard.h"

class AppButton;
class ActivityIndicator;
class TagLabel;

// The state of the calendar account connection, with its one button (or a spinner while checking).
class CalendarConnectionCard final : public SymbolTileCard
{
    Q_OBJECT

public:
    explicit CalendarConnectionCard(const LayoutMetricsSource &metrics, QWidget *parent = nullptr);

    void setContent(const CalendarConnectionCardContent &content);

Q_SIGNALS:
    void actionRequested();

private:
    TagLabel *m_stateWord;
    AppButton *m_button;
    ActivityIndicator *m_spinner;
};
