#pragma once

#include "model/DeliveryTaskStatus.h"
#include "ui/design/StatusBadgeContent.h"

#include <QWidget>

#include <optional>

class AppLabel;
class LayoutMetricsSource;
class SymbolIcon;

// A delivery's status as a small tinted capsule of symbol and text. Knows only the status, or the content it is
// given: a finally ignored task reads "初步忽略" unless the caller passes its own title.
class StatusBadge final : public QWidget
{
    Q_OBJECT

public:
    StatusBadge(const LayoutMetricsSource &metrics, DeliveryTaskStatus status,
                std::optional<QString> title = std::nullopt, QWidget *parent = nullptr);

    void setStatus(DeliveryTaskStatus status, std::optional<QString> title = std::nullopt);
    void setContent(const StatusBadgeContent &content);
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyStyle();

    const LayoutMetricsSource &m_metrics;
    StatusBadgeContent m_content;
    SymbolIcon *m_symbol;
    AppLabel *m_label;
};
