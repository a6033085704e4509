#pragma once

#include <QWidget>

class LayoutMetricsSource;

// The band above the review table naming its five columns, on the page colour at opacity 0.72; its
// columns line up with the rows' (the list's scroll bar is left out on the right).
class ReviewQueueHeaderBand final : public QWidget
{
    Q_OBJECT

public:
    explicit ReviewQueueHeaderBand(const LayoutMetricsSource &metrics, QWidget *parent = nullptr);

    // The width the rows are laid out in, when the list's scroll bar takes some of the band's width.
    void setRowWidth(int width);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const LayoutMetricsSource &m_metrics;
    int m_rowWidth = -1;
};
