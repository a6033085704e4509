#pragma once

#include "ui/design/AppPalette.h"

#include <QWidget>

#include <optional>

class AppLabel;
class Badge;
class LayoutMetricsSource;

// A page header: the eyebrow in capitals, the title with an optional count badge (0 is shown; only an
// absent count hides it), and a subtitle of at most two lines.
class AppPageTitle final : public QWidget
{
    Q_OBJECT

public:
    AppPageTitle(const LayoutMetricsSource &metrics, const QString &eyebrow, const QString &title,
                 const QString &subtitle, std::optional<int> count = std::nullopt,
                 AppPalette::Token countTint = AppPalette::brand, QWidget *parent = nullptr);

    void setEyebrow(const QString &eyebrow);
    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    void setCount(std::optional<int> count, AppPalette::Token countTint);

    // As wide as the subtitle on one line: a row gives the title the room it has, and the subtitle wraps
    // only when the row has less.
    QSize sizeHint() const override;

private:
    void applyStyle();

    const LayoutMetricsSource &m_metrics;
    AppLabel *m_eyebrow;
    AppLabel *m_title;
    AppLabel *m_subtitle;
    Badge *m_count;
};
