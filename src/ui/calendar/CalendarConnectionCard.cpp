#include "CalendarConnectionCard.h"

#include "ui/design/ActivityIndicator.h"
#include "ui/design/AppButton.h"
#include "ui/design/AppLabel.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/RoundedPanel.h"
#include "ui/design/SymbolTile.h"
#include "ui/design/TagLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

CalendarConnectionCard::CalendarConnectionCard(const LayoutMetricsSource &metrics, QWidget *parent)
    : QWidget(parent)
    , m_metrics(metrics)
    , m_tile(new SymbolTile(metrics, 30, 15, {}, AppPalette::positive, {.radius = 6, .fillOpacity = 0.09}))
    , m_title(new AppLabel(metrics, {}, AppFontStyle::scaled(13, AppFontWeight::semibold)))
    , m_detail(new AppLabel(metrics, {}, AppFontStyle::scaled(11), AppPalette::textSecondary))
    , m_stateWord(new TagLabel(metrics, AppFontStyle::scaled(10, AppFontWeight::semibold), AppPalette::informational,
                                       TagLabel::Chip{.fillOpacity = 0.08, .cornerRadius = 5}))
    , m_button(new AppButton(metrics, AppButton::Style::secondary, {}))
    , m_spinner(new ActivityIndicator({.trackOpacity = 0.25, .lineDivisor = 9, .stepInterval = 75}, 16))
{
    setObjectName(QStringLiteral("calendarConnectionCard"));
    m_stateWord->setObjectName(QStringLiteral("calendarConnectionState"));
    m_button->setObjectName(QStringLiteral("calendarConnectionButton"));
    m_spinner->setObjectName(QStringLiteral("calendarConnectionSpinner"));
    m_spinner->setAccessibleName(QStringLiteral("正在进行"));
    m_detail->setMaximumLineCount(2);
    m_detail->setWordWrap(true);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);

    auto *row = new QHBoxLayout(this);
    row->addWidget(m_tile);
    row->addLayout(texts, 1);
    row->addWidget(m_stateWord);
    row->addWidget(m_button);
    row->addWidget(m_spinner);
    connect(m_button, &QPushButton::clicked, this, &CalendarConnectionCard::actionRequested);
    followStyle(this, metrics, [this] { applyStyle(); });
}

void CalendarConnectionCard::applyStyle()
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    auto *row = static_cast<QHBoxLayout *>(layout());
    row->setSpacing(metrics.s(12));
    row->setContentsMargins(metrics.s(15), metrics.s(11), metrics.s(15), metrics.s(11));
    static_cast<QVBoxLayout *>(row->itemAt(1)->layout())->setSpacing(metrics.s(2));
    m_spinner->setColor(AppPalette::color(AppPalette::textSecondary));
    update();
}

void CalendarConnectionCard::setContent(const CalendarConnectionCardContent &content)
{
    m_tile->setSymbol(content.symbol, content.tint);
    m_title->setText(content.title);
    m_detail->setText(content.detail);
    m_detail->setToolTip(content.detail);
    m_stateWord->setText(content.stateWord);
    m_stateWord->setColor(content.tint);
    m_button->setText(content.actionTitle);
    m_button->setVisible(!content.showsSpinner);
    m_spinner->setVisible(content.showsSpinner);
}

void CalendarConnectionCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintRoundedPanel(painter, rect(), 8, AppPalette::color(AppPalette::surface), AppPalette::color(AppPalette::border));
}
