/*
 * Stacks two labels in a column without outer margins and keeps their gap in step with the layout
 * scale. The labels hold the texts themselves, so reading the detail back returns what the label
 * has.
 */
#include "ui/dashboard/DashboardSectionHeading.h"

#include "ui/design/AppLabel.h"
#include "ui/design/LayoutMetricsSource.h"

#include <QVBoxLayout>

DashboardSectionHeading::DashboardSectionHeading(const LayoutMetricsSource &metrics, const QString &title,
                                                 const QString &detail, QWidget *parent)
    : QWidget(parent),
      m_title(new AppLabel(metrics, title, AppFontStyle::scaled(17, AppFontWeight::bold), AppPalette::textPrimary, this)),
      m_detail(new AppLabel(metrics, detail, AppFontStyle::scaled(11), AppPalette::textSecondary, this))
{
    auto *column = new QVBoxLayout(this);
    // Without margins, the surrounding layout alone decides the distance to its neighbours.
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_title);
    column->addWidget(m_detail);
    followStyle(this, metrics, [column, &metrics] { column->setSpacing(metrics.metrics().s(3)); });
}

void DashboardSectionHeading::setDetail(const QString &detail)
{
    m_detail->setText(detail);
}

QString DashboardSectionHeading::detail() const
{
    return m_detail->text();
}
