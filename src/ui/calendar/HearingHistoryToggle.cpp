/*
 * Assembles one wide button from a tile, two lines of text, a count and a chevron, all filled by
 * setContent. It keeps no fold state of its own: a click emits the inherited clicked signal, and
 * the look changes when the owner passes new content.
 */
#include "HearingHistoryToggle.h"

#include "ui/design/AppLabel.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/SymbolIcon.h"
#include "ui/design/SymbolTile.h"
#include "ui/design/TagLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

HearingHistoryToggle::HearingHistoryToggle(const LayoutMetricsSource &metrics, QWidget *parent)
    : QAbstractButton(parent)
    , m_metrics(metrics)
    , m_tile(new SymbolTile(metrics, 28, 13, QStringLiteral("clock.arrow.circlepath"), AppPalette::textTertiary,
                            {.radius = 6, .fillOpacity = 0.1}))
    , m_title(new AppLabel(metrics, {}, AppFontStyle::scaled(12, AppFontWeight::semibold), AppPalette::textSecondary))
    , m_subtitle(new AppLabel(metrics, {}, AppFontStyle::scaled(10), AppPalette::textTertiary))
    , m_count(new TagLabel(metrics, AppFontStyle::scaled(11, AppFontWeight::semibold), AppPalette::textTertiary,
                                   TagLabel::Chip{.fillOpacity = 0.1, .cornerRadius = std::nullopt,
                                                          .horizontalPadding = 8, .verticalPadding = 4}))
    , m_chevron(new SymbolIcon({}, AppPalette::textTertiary))
{
    setObjectName(QStringLiteral("hearingHistoryToggle"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Mouse events pass through the children to the button, so a click on the text or the icon
    // counts as a click on the bar.
    for (QWidget *child : std::initializer_list<QWidget *>{m_tile, m_title, m_subtitle, m_count, m_chevron})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Inside a button a label would take the button's text role; the labels keep their own colours.
    m_title->setForegroundRole(QPalette::WindowText);
    m_subtitle->setForegroundRole(QPalette::WindowText);

    auto *titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);

    auto *row = new QHBoxLayout(this);
    row->addWidget(m_tile);
    row->addLayout(titles, 1);
    row->addWidget(m_count);
    row->addWidget(m_chevron);
    // Registered after the row is installed, because applyStyle casts and dereferences layout().
    followStyle(this, metrics, [this] { applyStyle(); });
}

void HearingHistoryToggle::applyStyle()
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    auto *row = static_cast<QHBoxLayout *>(layout());
    row->setSpacing(metrics.s(10));
    row->setContentsMargins(metrics.s(13), 0, metrics.s(13), 0);
    // Item 1 is the titles layout, added second after the tile. Changing the order of the row
    // means changing this index, since layout() is null for an item that holds a widget.
    static_cast<QVBoxLayout *>(row->itemAt(1)->layout())->setSpacing(metrics.s(2));
    m_chevron->setPixelSize(metrics.t(10));
    m_chevron->setFixedWidth(metrics.s(16));
    setFixedHeight(metrics.s(56));
    updateGeometry();
}

void HearingHistoryToggle::setContent(const HearingHistoryToggleContent &content)
{
    m_content = content;
    m_title->setText(content.title);
    m_subtitle->setText(content.subtitle);
    m_count->setText(content.count);
    m_chevron->setSymbolName(content.chevron);
    setAccessibleName(content.accessibleName);
    // Joins state and hint into one description; folded, it reads "已收起；点击向上展开历史日程".
    setAccessibleDescription(content.accessibleValue + QStringLiteral("；") + content.accessibleHint);
    setToolTip(content.accessibleHint);
}

// The height repeats the fixed 56 of applyStyle, so both have to change together; the width comes
// from the row's contents.
QSize HearingHistoryToggle::sizeHint() const
{
    return {layout()->sizeHint().width(), m_metrics.metrics().s(56)};
}

// The children draw the bar; the history block behind it paints the fill.
void HearingHistoryToggle::paintEvent(QPaintEvent *)
{
}
