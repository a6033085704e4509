/*
 * Lays out a title and an optional detail in one row and lets both be changed later. The labels
 * exist for the heading's whole life; a missing detail only hides its label.
 */
#include "ui/design/AppSectionHeading.h"

#include "ui/design/AppLabel.h"

#include <QHBoxLayout>

AppSectionHeading::AppSectionHeading(const LayoutMetricsSource &metrics, const QString &title,
                                     std::optional<QString> detail, QWidget *parent)
    : QWidget(parent),
      m_title(new AppLabel(metrics, title, AppFontStyle::scaled(17, AppFontWeight::semibold), AppPalette::textPrimary)),
      m_detail(new AppLabel(metrics, {}, AppFontStyle::scaled(12), AppPalette::textSecondary))
{
    m_title->setObjectName(QStringLiteral("sectionHeadingTitle"));
    m_detail->setObjectName(QStringLiteral("sectionHeadingDetail"));
    // The labels are made without a parent; adding them to this widget's layout makes them its
    // children, which also settles who deletes them.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_title, 0, Qt::AlignBaseline);
    // The stretch takes all spare width, which pushes the detail to the far end.
    row->addStretch(1);
    row->addWidget(m_detail, 0, Qt::AlignBaseline);
    setDetail(detail);
}

void AppSectionHeading::setTitle(const QString &title)
{
    m_title->setText(title);
}

void AppSectionHeading::setDetail(const std::optional<QString> &detail)
{
    m_detail->setText(detail.value_or(QString()));
    // Visibility follows whether a detail was given, not its text: an empty string still leaves
    // the label shown.
    m_detail->setVisible(detail.has_value());
}
