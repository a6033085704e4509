#pragma once

#include <QWidget>

class AppLabel;
class LayoutMetricsSource;
class QVBoxLayout;
class SymbolIcon;

// A titled block of the delivery detail: symbol and title (15×t semibold) above the content, 12×s apart,
// padded 18×s all round, full width. No background of its own. Add the content to `contentLayout()`.
class DetailSection final : public QWidget
{
    Q_OBJECT

public:
    DetailSection(const LayoutMetricsSource &metrics, const QString &title, const QString &systemImage,
                  QWidget *parent = nullptr);

    QVBoxLayout *contentLayout() const { return m_content; }
    QString title() const;

private:
    void applyStyle();

    const LayoutMetricsSource &m_metrics;
    SymbolIcon *m_symbol;
    AppLabel *m_title;
    QVBoxLayout *m_column;
    QVBoxLayout *m_content;
};
