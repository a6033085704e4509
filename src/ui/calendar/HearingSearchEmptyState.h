#pragma once

#include <QWidget>

class LayoutMetricsSource;

// The detail column's placeholder while no listed hearing is selected: the search hides them all.
class HearingSearchEmptyState final : public QWidget
{
    Q_OBJECT

public:
    explicit HearingSearchEmptyState(const LayoutMetricsSource &metrics, QWidget *parent = nullptr);
};
