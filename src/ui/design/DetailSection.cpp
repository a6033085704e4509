/*
 * Builds a heading row of symbol and title above a content layout that the caller fills. The
 * structure is made once in the constructor; sizes that depend on the window are set apart from it
 * in `applyStyle`, which runs again on each change of metrics or appearance without touching the
 * content.
 */
#include "ui/design/DetailSection.h"

#include "ui/design/AppLabel.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/SymbolIcon.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

DetailSection::DetailSection(const LayoutMetricsSource &metrics, const QString &title, const QString &systemImage,
                             QWidget *parent)
    : QWidget(parent), m_metrics(metrics), m_symbol(new SymbolIcon(systemImage, AppPalette::textPrimary)),
      m_title(new AppLabel(metrics, title, AppFontStyle::scaled(15, AppFontWeight::semibold), AppPalette::textPrimary)),
      m_column(new QVBoxLayout(this)), m_content(new QVBoxLayout)
{
    // Maximum makes the size hint the upper limit in height, so spare room goes to the
    // surroundings rather than into the section.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    m_title->setObjectName(QStringLiteral("detailSectionTitle"));
    auto *heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(m_symbol, 0, Qt::AlignVCenter);
    heading->addWidget(m_title, 0, Qt::AlignVCenter);
    heading->addStretch(1);
    m_content->setContentsMargins(0, 0, 0, 0);
    // Joining the column, which already belongs to this widget, also makes the section the parent
    // of the symbol and title, created without one.
    m_column->addLayout(heading);
    m_column->addLayout(m_content);
    // Runs `applyStyle` at once, so the symbol and the column must exist by now.
    followStyle(this, metrics, [this] { applyStyle(); });
}

QString DetailSection::title() const
{
    return m_title->text();
}

void DetailSection::applyStyle()
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    m_symbol->setPixelSize(metrics.t(15));
    m_column->setSpacing(metrics.s(12));
    // Rounded once and used on all four sides: at a spacing scale of 1.10, 18 gives 19.8 and so
    // 20.
    const int padding = metrics.s(18);
    m_column->setContentsMargins(padding, padding, padding, padding);
}
