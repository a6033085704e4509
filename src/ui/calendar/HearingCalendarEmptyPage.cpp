/*
 * Builds a static page of two cards above three tips, then keeps only a few parts changeable. The
 * constructor creates the two buttons first, because the empty state card lays them out, and the
 * legend card remembers the one label that names the account. Afterwards setButtons is the single
 * entry for new state, and clicks leave as signals without the page acting on them. Spacings are
 * set in style callbacks so that they follow the metrics.
 */
#include "HearingCalendarEmptyPage.h"

#include "ui/design/AppButton.h"
#include "ui/design/AppLabel.h"
#include "ui/design/AppSectionHeading.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/SurfaceCard.h"
#include "ui/design/SymbolTile.h"
#include "ui/design/TagLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// A symbol beside a title and a wrapping detail: the legend rows and the tips.
QWidget *symbolRow(const LayoutMetricsSource &metrics, QWidget *symbol, const QString &title, int titleSize,
                   const QString &detail, int detailSize, int spacing, int textSpacing)
{
    // The row has no parent yet; it gets one when the caller adds it to a layout. The labels put
    // into texts are adopted by the row once that layout is nested in the row's own.
    auto *row = new QWidget;
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->addWidget(new AppLabel(metrics, title, AppFontStyle::scaled(titleSize, AppFontWeight::semibold)));
    auto *detailLabel = new AppLabel(metrics, detail, AppFontStyle::scaled(detailSize), AppPalette::textSecondary);
    // makeLegendCard finds the label again by this name, so the two strings must stay the same.
    detailLabel->setObjectName(QStringLiteral("symbolRowDetail"));
    detailLabel->setWordWrap(true);
    texts->addWidget(detailLabel);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The symbol keeps its own width and stays level with the title when the detail wraps; the
    // stretch of 1 gives the texts the rest.
    layout->addWidget(symbol, 0, Qt::AlignTop);
    layout->addLayout(texts, 1);
    // metrics is captured by reference and must outlive the row, while the spacings are copied
    // because they are parameters that end with this call.
    followStyle(row, metrics, [&metrics, layout, texts, spacing, textSpacing] {
        layout->setSpacing(metrics.metrics().s(spacing));
        texts->setSpacing(metrics.metrics().s(textSpacing));
    });
    return row;
}

} // namespace

HearingCalendarEmptyPage::HearingCalendarEmptyPage(const LayoutMetricsSource &metrics, QWidget *parent)
    : QWidget(parent)
    , m_metrics(metrics)
    , m_scanButton(new AppButton(metrics, AppButton::Style::primary, QStringLiteral("扫描已归档传票"),
                                 QStringLiteral("doc.text.magnifyingglass")))
    , m_connectionButton(new AppButton(metrics, AppButton::Style::secondary, {}))
{
    setObjectName(QStringLiteral("hearingCalendarEmptyPage"));
    m_scanButton->setObjectName(QStringLiteral("emptyPageScanButton"));
    m_connectionButton->setObjectName(QStringLiteral("emptyPageConnectionButton"));
    // Forwarded signal to signal, so the page needs no knowledge of scanning or of what the
    // connection button currently means.
    connect(m_scanButton, &QPushButton::clicked, this, &HearingCalendarEmptyPage::scanRequested);
    connect(m_connectionButton, &QPushButton::clicked, this, &HearingCalendarEmptyPage::connectionActionRequested);

    auto *cards = new QHBoxLayout;
    // Stretches of 3 and 2 share the width, so 500 free pixels split into about 300 and 200. Top
    // alignment lets each card keep its own height instead of growing to match its neighbour.
    cards->addWidget(makeEmptyStateCard(), 3, Qt::AlignTop);
    cards->addWidget(makeLegendCard(), 2, Qt::AlignTop);

    auto *tips = new QHBoxLayout;
    tips->addWidget(makeTipCard(QStringLiteral("clock"), QStringLiteral("即将开庭优先"),
                                QStringLiteral("未来日程按开庭时间正序排列")), 1);
    tips->addWidget(makeTipCard(QStringLiteral("magnifyingglass"), QStringLiteral("案件信息可搜索"),
                                QStringLiteral("支持案号、法院、地点和传票名称")), 1);
    tips->addWidget(makeTipCard(QStringLiteral("exclamationmark.shield"), QStringLiteral("失败不会混入"),
                                QStringLiteral("待授权、待核对和失败记录留在原事项")), 1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(cards);
    column->addLayout(tips);
    // Takes up the spare height, so the cards and tips stay together at the top.
    column->addStretch(1);
    followStyle(this, metrics, [this, column, cards, tips] {
        const int spacing = m_metrics.metrics().s(12);
        column->setSpacing(spacing);
        cards->setSpacing(spacing);
        tips->setSpacing(spacing);
    });
}

QWidget *HearingCalendarEmptyPage::makeEmptyStateCard()
{
    auto *card = new SurfaceCard(m_metrics, 18);
    auto *tile = new SymbolTile(m_metrics, 54, 30, QStringLiteral("calendar.badge.checkmark"), AppPalette::positive,
                                {.radius = 9, .fillOpacity = 0.09});
    auto *explanation = new AppLabel(m_metrics,
                                     QStringLiteral("授权成功后可扫描已归档案件中的现有 PDF；以后新下载到日期、时间明确的传票也会继续自动写入或查重确认。"),
                                     AppFontStyle::scaled(12), AppPalette::textSecondary);
    explanation->setWordWrap(true);
    // The buttons come from the constructor, so they must exist before this runs. Calling it a
    // second time would pull them out of the first card, since a widget sits in one layout at a
    // time.
    auto *prompt = new QHBoxLayout;
    prompt->addWidget(m_scanButton);
    prompt->addWidget(m_connectionButton);
    prompt->addStretch(1);
    auto *texts = new QVBoxLayout;
    texts->addWidget(new AppLabel(m_metrics, QStringLiteral("尚无已写入的开庭日程"), AppFontStyle::scaled(19, AppFontWeight::semibold)));
    texts->addWidget(explanation);
    texts->addLayout(prompt);
    auto *row = new QHBoxLayout;
    row->addWidget(tile, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    card->contentLayout()->addLayout(row);
    followStyle(card, m_metrics, [this, row, texts, prompt] {
        const ResponsiveLayoutMetrics &current = m_metrics.metrics();
        row->setSpacing(current.s(15));
        texts->setSpacing(current.s(7));
        prompt->setSpacing(current.s(9));
        // The top margin adds to the spacing of texts, so the buttons stand a little further off
        // than the other lines: 7 + 2 = 9 at a scale of 1.
        prompt->setContentsMargins(0, current.s(2), 0, 0);
    });
    return card;
}

QWidget *HearingCalendarEmptyPage::makeLegendCard()
{
    auto *card = new SurfaceCard(m_metrics, 18);
    auto *column = new QVBoxLayout;
    column->addWidget(new AppSectionHeading(m_metrics, QStringLiteral("本页记录标准"), QStringLiteral("只看成功结果")));
    // Plain char literals keep the table simple; the loop decodes them with fromUtf8 because the
    // texts are not ASCII.
    const struct {
        const char *symbol;
        const char *title;
        const char *detail;
    } rows[] = {
        {"checkmark.circle.fill", "成功新建", "已写入 iCloud“开庭”日历并完成回读校验"},
        {"checkmark.seal.fill", "查重确认", "相同标题和开庭时间已存在，不重复创建"},
    };
    for (const auto &row : rows) {
        // A tag label without text or chip, used to draw the symbol alone at the size of its font.
        auto *symbol = new TagLabel(m_metrics, AppFontStyle::scaled(13, AppFontWeight::semibold), AppPalette::positive);
        symbol->setSymbolName(QString::fromUtf8(row.symbol));
        auto *frame = new QWidget;
        auto *frameLayout = new QHBoxLayout(frame);
        frameLayout->setContentsMargins(0, 0, 0, 0);
        frameLayout->addWidget(symbol, 0, Qt::AlignLeft | Qt::AlignTop);
        // The fixed frame width lines up the texts of both rows even if their symbols differ in
        // width.
        followStyle(frame, m_metrics, [this, frame] { frame->setFixedWidth(m_metrics.metrics().s(22)); });
        // The loop below keeps the detail label of the first row only, so the “成功新建” entry must
        // stay first in the table; setButtons would otherwise rewrite the wrong row.
        QWidget *shown = symbolRow(m_metrics, frame, QString::fromUtf8(row.title), 12, QString::fromUtf8(row.detail), 11, 10, 2);
        // The first row names the account, which the connection tells.
        if (!m_createdLegend)
            m_createdLegend = shown->findChild<AppLabel *>(QStringLiteral("symbolRowDetail"));
        column->addWidget(shown);
    }
    card->contentLayout()->addLayout(column);
    followStyle(card, m_metrics, [this, column] { column->setSpacing(m_metrics.metrics().s(11)); });
    return card;
}

QWidget *HearingCalendarEmptyPage::makeTipCard(const QString &symbol, const QString &title, const QString &detail)
{
    auto *card = new SurfaceCard(m_metrics, 14);
    auto *tile = new SymbolTile(m_metrics, 28, 14, symbol, AppPalette::informational, {.radius = 6, .fillOpacity = 0.08});
    card->contentLayout()->addWidget(symbolRow(m_metrics, tile, title, 12, detail, 10, 10, 3));
    return card;
}

// Relies on m_createdLegend, which the constructor has set through makeLegendCard. It may be
// called as often as the state changes, since it replaces texts and flags and adds no widgets.
void HearingCalendarEmptyPage::setButtons(const ArchivedSummonsScanButtonContent &scan,
                                          const CalendarConnectionCardContent &connection)
{
    m_scanButton->setEnabled(scan.isEnabled);
    m_scanButton->setToolTip(scan.help);
    // The title already includes the calendar's name: iCloud“开庭”日历 gives back the very sentence
    // the legend starts with, and another account changes only its front part.
    m_createdLegend->setText(QStringLiteral("已写入 %1并完成回读校验").arg(connection.title));
    m_connectionButton->setText(connection.actionTitle);
    // While the connection is being checked the action is none, so the button stays in place with
    // its caption but cannot be clicked.
    m_connectionButton->setEnabled(connection.action != CalendarConnectionCardContent::Action::none);
}
