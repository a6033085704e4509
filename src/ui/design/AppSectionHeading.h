#pragma once

#include <QWidget>

#include <optional>

class AppLabel;
class LayoutMetricsSource;

// A section title (17×t semibold) with an optional detail (12×t) at the far end, on one baseline.
class AppSectionHeading final : public QWidget
{
    Q_OBJECT

public:
    AppSectionHeading(const LayoutMetricsSource &metrics, const QString &title,
                      std::optional<QString> detail = std::nullopt, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setDetail(const std::optional<QString> &detail);

private:
    AppLabel *m_title;
    AppLabel *m_detail;
};
