#pragma once

#include <QWidget>

class AppLabel;
class LayoutMetricsSource;

// The dashboard's own section heading: a bold title over a detail line, 3×s apart, shown verbatim.
class DashboardSectionHeading final : public QWidget
{
    Q_OBJECT

public:
    DashboardSectionHeading(const LayoutMetricsSource &metrics, const QString &title, const QString &detail,
                            QWidget *parent = nullptr);

    void setDetail(const QString &detail);
    QString detail() const;

private:
    AppLabel *m_title;
    AppLabel *m_detail;
};
