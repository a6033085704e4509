#pragma once

#include <QWidget>

class LayoutMetricsSource;
class QVBoxLayout;

// A card: the caller's content padded padding×s on every side, on the surface colour in a rounded,
// outlined rectangle with a faint shadow; full width, and full height when asked, content at the top left.
// Add the content to `contentLayout()`.
class SurfaceCard final : public QWidget
{
    Q_OBJECT

public:
    enum class Height { content, fill };

    SurfaceCard(const LayoutMetricsSource &metrics, int padding, Height height = Height::content,
                QWidget *parent = nullptr);

    QVBoxLayout *contentLayout() const { return m_content; }
    void setPadding(int padding);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyStyle();

    const LayoutMetricsSource &m_metrics;
    int m_padding;
    QVBoxLayout *m_frame;
    QVBoxLayout *m_content;
};
