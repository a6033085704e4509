/*
 * Lays out a page header as a column of eyebrow, title row and subtitle, with the count badge
 * beside the title. The constructor sends the eyebrow and count through the same setters that
 * later changes use, so both follow one set of rules. Fonts and colours belong to the child
 * widgets; applyStyle() here only scales the spacing.
 */
#include "ui/design/AppPageTitle.h"

#include "ui/design/AppLabel.h"
#include "ui/design/Badge.h"
#include "ui/design/LayoutMetricsSource.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The tint colours both the number and, at 8% opacity, the fill behind it.
Badge::Look countLook(AppPalette::Token tint)
{
    return {.font = AppFontStyle::scaled(11, AppFontWeight::bold, AppFontDesign::rounded), .text = tint,
            .fill = tint, .fillOpacity = 0.08};
}

} // namespace

AppPageTitle::AppPageTitle(const LayoutMetricsSource &metrics, const QString &eyebrow, const QString &title,
                           const QString &subtitle, std::optional<int> count, AppPalette::Token countTint,
                           QWidget *parent)
    : QWidget(parent), m_metrics(metrics),
      m_eyebrow(new AppLabel(metrics, {}, {.designSize = 9, .weight = AppFontWeight::bold, .tracking = 1.35},
                             AppPalette::textTertiary)),
      m_title(new AppLabel(metrics, title, {.designSize = 27, .weight = AppFontWeight::bold, .tracking = -0.45},
                           AppPalette::textPrimary)),
      m_subtitle(new AppLabel(metrics, subtitle, AppFontStyle::scaled(12, AppFontWeight::medium),
                              AppPalette::textSecondary)),
      m_count(new Badge(metrics, countLook(countTint)))
{
    m_eyebrow->setObjectName(QStringLiteral("pageTitleEyebrow"));
    m_title->setObjectName(QStringLiteral("pageTitleTitle"));
    m_title->setAccessibleName(title);
    m_subtitle->setObjectName(QStringLiteral("pageTitleSubtitle"));
    m_subtitle->setMaximumLineCount(2);
    m_count->setObjectName(QStringLiteral("pageTitleCount"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_eyebrow);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(m_title, 0, Qt::AlignVCenter);
    titleRow->addWidget(m_count, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    // The title row must stay the second item of the column, because applyStyle() finds it by
    // index 1.
    column->addLayout(titleRow);
    column->addWidget(m_subtitle);
    setEyebrow(eyebrow);
    setCount(count, countTint);
    // Comes last because applyStyle() uses the layout and its title row without checking that they
    // exist.
    followStyle(this, metrics, [this] { applyStyle(); });
}

void AppPageTitle::setEyebrow(const QString &eyebrow)
{
    m_eyebrow->setText(eyebrow.toUpper());
}

void AppPageTitle::setTitle(const QString &title)
{
    m_title->setText(title);
    m_title->setAccessibleName(title);
}

void AppPageTitle::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    // sizeHint() reads the subtitle's text, so the parent layout has to ask for it again.
    updateGeometry();
}

void AppPageTitle::setCount(std::optional<int> count, AppPalette::Token countTint)
{
    m_count->setLook(countLook(countTint));
    if (count)
        m_count->setCount(*count);
    // An absent count hides the badge but leaves its old number in place; the next present count
    // overwrites it before the badge shows.
    m_count->setVisible(count.has_value());
}

void AppPageTitle::applyStyle()
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    auto *column = static_cast<QVBoxLayout *>(layout());
    column->setSpacing(metrics.s(4));
    static_cast<QHBoxLayout *>(column->itemAt(1)->layout())->setSpacing(metrics.s(9));
}

QSize AppPageTitle::sizeHint() const
{
    const QSize hint = QWidget::sizeHint();
    // Measured by hand because a label that wraps may ask for less than its full line. If the
    // column wants 180 and the subtitle measures 299, the width is 299 + 1 = 300.
    const int subtitle = QFontMetrics(m_subtitle->font()).horizontalAdvance(m_subtitle->text()) + 1;
    return {std::max(hint.width(), subtitle), hint.height()};
}
