/*
 * Shows a section's group title and title, with a line saying that the page is unfinished.
 */
#include "app/SectionPlaceholder.h"

#include "ui/design/AppPageTitle.h"
#include "ui/design/LayoutMetricsSource.h"

#include <QVBoxLayout>

SectionPlaceholder::SectionPlaceholder(const LayoutMetricsSource &metrics, AppSection section, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sectionPlaceholder"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(28, 24, 28, 24);
    column->addWidget(new AppPageTitle(metrics, appSectionGroupTitle(appSectionGroup(section)),
                                       appSectionTitle(section), QStringLiteral("此页面尚未完成。")));
    // The stretch takes the spare height, which keeps the title at the top.
    column->addStretch(1);
}
