/*
 * Shows one ProcessingStatusContent as a row of symbol, two text lines and a changing set of
 * controls on a painted rounded background. The constructor creates every control once; setContent
 * then only fills and shows or hides them according to the controls value. Sizes and palette
 * colours are set apart from that in applyStyle, so a style change leaves the content as it is.
 * Clicks on the two buttons leave the card as signals, and the card itself starts or stops
 * nothing.
 */
#include "ui/dashboard/ProcessingStatusCard.h"

#include "ui/design/ActivityIndicator.h"
#include "ui/design/AppButton.h"
#include "ui/design/AppLabel.h"
#include "ui/design/ElidedText.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/PlainButton.h"
#include "ui/design/RoundedPanel.h"
#include "ui/design/SymbolIcon.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QSpacerItem>
#include <QVBoxLayout>

using Controls = ProcessingStatusContent::Controls;

// The metrics are kept by reference and must outlive the card. The child widgets belong to the
// card as their parent, while the spacer is no QObject and gets its owner only when it is added to
// the row.
ProcessingStatusCard::ProcessingStatusCard(const LayoutMetricsSource &metrics, QWidget *parent)
    : QWidget(parent), m_metrics(metrics), m_symbol(new SymbolIcon({}, AppPalette::informational, 14, this)),
      m_title(new AppLabel(metrics, {}, AppFontStyle::scaled(12, AppFontWeight::semibold), AppPalette::textPrimary, this)),
      m_detail(new ElidedText(metrics, AppFontStyle::scaled(11), AppPalette::textSecondary, this)),
      m_spacer(new QSpacerItem(16, 0)), m_progress(new QProgressBar(this)),
      m_progressCount(new AppLabel(metrics, {}, AppFontStyle::scaled(11, AppFontWeight::medium, AppFontDesign::monospaced),
                                   AppPalette::textSecondary, this)),
      m_spinner(new ActivityIndicator({.tint = AppPalette::brand, .track = AppPalette::border}, 16, this)),
      m_stop(new PlainButton(metrics, QStringLiteral("停止"), AppFontStyle::scaled(11, AppFontWeight::semibold),
                             AppPalette::negative, this)),
      m_guidance(new AppButton(metrics, AppButton::Style::secondary, QStringLiteral("查看授权"),
                               QStringLiteral("arrow.up.right.square"), this))
{
    setObjectName(QStringLiteral("processingStatusCard"));
    m_stop->setObjectName(QStringLiteral("stopProcessingButton"));
    m_guidance->setObjectName(QStringLiteral("messagesGuidanceButton"));
    m_guidance->setAccessibleName(QStringLiteral("查看 12368 短信授权步骤"));
    m_progress->setObjectName(QStringLiteral("processingProgress"));
    m_spinner->setAccessibleName(QStringLiteral("正在处理"));
    m_progress->setTextVisible(false);
    m_progressCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);

    // The order of the items matters beyond their looks: applyStyle finds the text column as item
    // 1 of this row.
    auto *row = new QHBoxLayout(this);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    row->addSpacerItem(m_spacer); // a spacer item takes no layout spacing of its own
    row->addWidget(m_progress, 0, Qt::AlignVCenter);
    row->addWidget(m_progressCount, 0, Qt::AlignVCenter);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    row->addWidget(m_stop, 0, Qt::AlignVCenter);
    row->addWidget(m_guidance, 0, Qt::AlignVCenter);

    connect(m_stop, &QAbstractButton::clicked, this, &ProcessingStatusCard::stopRequested);
    connect(m_guidance, &QAbstractButton::clicked, this, &ProcessingStatusCard::guidanceRequested);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Registered after the row is complete, because applyStyle casts layout() and reaches into its
    // items.
    followStyle(this, metrics, [this] { applyStyle(); });
    // The default content has Controls::none, so the progress bar, spinner and buttons start
    // hidden.
    setContent({});
}

void ProcessingStatusCard::applyStyle()
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    auto *row = static_cast<QHBoxLayout *>(layout());
    row->setSpacing(metrics.s(11));
    row->setContentsMargins(metrics.s(14), 0, metrics.s(14), 0);
    static_cast<QVBoxLayout *>(row->itemAt(1)->layout())->setSpacing(metrics.s(2));
    setMinimumHeight(metrics.s(46));
    m_symbol->setPixelSize(metrics.t(14));
    m_symbol->setFixedWidth(metrics.s(24));
    // The added s(11) makes up for the row spacing that the spacer itself does not get, so the gap
    // is as wide as if it were a widget s(16) wide.
    m_spacer->changeSize(metrics.s(11) + metrics.s(16), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    // A layout does not notice changeSize on a spacer it already holds, so its cached geometry
    // must be dropped by hand.
    row->invalidate();
    m_progress->setFixedSize(metrics.s(104), 6);
    m_progressCount->setFixedWidth(metrics.s(38));
    QPalette palette = m_progress->palette();
    palette.setColor(QPalette::Highlight, AppPalette::color(AppPalette::brand));
    palette.setColor(QPalette::Base, AppPalette::color(AppPalette::inputFill));
    palette.setColor(QPalette::Window, AppPalette::color(AppPalette::inputFill));
    m_progress->setPalette(palette);
    // paintEvent picks its colours while drawing, so a repaint is enough to bring the background
    // up to date.
    update();
}

void ProcessingStatusCard::setContent(const ProcessingStatusContent &content)
{
    m_content = content;
    m_symbol->setSymbolName(content.symbol);
    m_symbol->setTint(content.tint);
    m_title->setText(content.title);
    m_detail->setText(content.detail);

    const bool showsProgress = content.controls == Controls::progressAndStop;
    const bool showsStop = showsProgress || content.controls == Controls::spinnerAndStop;
    m_progress->setVisible(showsProgress);
    m_progressCount->setVisible(showsProgress);
    if (showsProgress) {
        // The range must come before the value, because QProgressBar ignores a value outside its
        // current range: going from 2 of 3 to 5 of 10, the 5 would be lost. A total of 0 would
        // turn the bar into a busy indicator; processingStatusContent chooses progressAndStop only
        // for a total of at least 1.
        m_progress->setRange(0, content.totalCount);
        m_progress->setValue(content.completedCount);
        m_progressCount->setText(QString::number(content.completedCount) + QLatin1Char('/')
                                 + QString::number(content.totalCount));
    }
    m_spinner->setVisible(content.controls == Controls::spinnerAndStop || content.controls == Controls::spinner);
    m_stop->setVisible(showsStop);
    m_stop->setText(content.stopTitle);
    m_stop->setEnabled(content.stopEnabled);
    // The stop title can change length, as from 停止 to 正在停止, so the row is told to ask for the
    // button's size again.
    m_stop->updateGeometry();
    m_guidance->setVisible(content.controls == Controls::guidanceLink);
}

void ProcessingStatusCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintRoundedPanel(painter, rect(), 8, AppPalette::color(AppPalette::surface), AppPalette::color(AppPalette::border));
}
