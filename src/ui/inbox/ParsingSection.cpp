/*
 * Lists the parsed fields of the current task's message and builds the block for its delivery
 * link. present() collects the lines, the link and the expanded flag into one Shown value and
 * rebuilds when beginShowing accepts it as something to show. Ordinary lines become DetailField
 * widgets, while the link line goes to linkBlock(). Clicks on the disclosure and the opener go to
 * the detail view, which holds the expanded state, so a toggle shows here on the next present().
 */
#include "ui/inbox/ParsingSection.h"

#include "store/DeliveryStore.h"
#include "ui/design/AppLabel.h"
#include "ui/design/DetailField.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/SymbolIcons.h"
#include "ui/design/WrappingText.h"
#include "ui/inbox/DeliveryDetailView.h"
#include "ui/inbox/DetailWidgets.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>

void ParsingSection::present()
{
    const DeliveryTask &task = m_view.task();
    // The link and the flag are compared beside the lines because the link line has no text of its
    // own: a changed URL or a toggle would otherwise leave an equal value.
    const Shown shown {parsingLines(task, m_view.store().displayedMessageRowIDs(task.id)), task.originalURL,
                       m_view.showsOriginalDeliveryURL()};
    if (!beginShowing(m_shown, shown, 10))
        return;
    const LayoutMetricsSource &metrics = m_view.layoutSource();
    for (const ParsingLine &line : shown.lines) {
        // parsingLines() adds this line only for a task with a link, so the empty fallback is not
        // reached.
        if (line.kind == ParsingLine::Kind::deliveryLink)
            m_layout->addWidget(linkBlock(task.originalURL.value_or(QString()), shown.expanded));
        else
            m_layout->addWidget(new DetailField(metrics, line.label, line.value));
    }
}

// The caller puts the returned block into m_layout. `link` is the text as stored, untrimmed, both
// for the check and for display.
QWidget *ParsingSection::linkBlock(const QString &link, bool expanded)
{
    const LayoutMetricsSource &metrics = m_view.layoutSource();
    const ResponsiveLayoutMetrics &scale = metrics.metrics();
    const auto [block, column] = newBlock(7);
    auto *row = new QHBoxLayout;
    row->setSpacing(scale.s(7));

    auto *toggle = new QToolButton;
    toggle->setObjectName(QStringLiteral("deliveryLinkDisclosure"));
    toggle->setAutoRaise(true);
    toggle->setFixedSize(scale.s(14), scale.s(18));
    // One size serves the pixmap and the icon, so the button has no need to rescale the symbol.
    const int chevron = scale.t(10);
    QPixmap pixmap = SymbolIcons::pixmap(QStringLiteral("chevron.right"), AppPalette::textSecondary, chevron,
                                         toggle->devicePixelRatioF());
    // The symbol points right; a quarter turn clockwise makes it point down for the open state.
    if (expanded)
        pixmap = pixmap.transformed(QTransform().rotate(90), Qt::SmoothTransformation);
    toggle->setIcon(QIcon(pixmap));
    toggle->setIconSize(QSize(chevron, chevron));
    toggle->setToolTip(QStringLiteral("展开或收起原始送达链接"));
    // The accessible name tells what a click will do now, while the tooltip covers both
    // directions.
    toggle->setAccessibleName(expanded ? QStringLiteral("收起原始送达链接") : QStringLiteral("展开原始送达链接"));
    connect(toggle, &QToolButton::clicked, &m_view, &DeliveryDetailView::toggleOriginalDeliveryURL);
    row->addWidget(toggle);

    const AppFontStyle font = AppFontStyle::scaled(13, AppFontWeight::medium);
    // Both branches show the same words, but only the first gets a click handler. A link the
    // policy refuses can still be expanded and read, yet this block offers no control that opens
    // it.
    if (mayOpenDeliveryURL(link)) {
        QPushButton *opener = smallBorderedButton(metrics, QStringLiteral("查看原始送达链接"), font, QStringLiteral("link"));
        opener->setObjectName(QStringLiteral("openDeliveryLink"));
        opener->setFlat(true);
        opener->setCursor(Qt::PointingHandCursor);
        // Sets the link symbol in the informational colour, to match the button text coloured
        // below.
        opener->setIcon(QIcon(SymbolIcons::pixmap(QStringLiteral("link"), AppPalette::informational, scale.t(13),
                                                  opener->devicePixelRatioF())));
        // palette() gives a copy to edit, so the colour takes effect only through setPalette().
        QPalette palette = opener->palette();
        palette.setColor(QPalette::ButtonText, AppPalette::color(AppPalette::informational));
        opener->setPalette(palette);
        opener->setToolTip(QStringLiteral("使用默认浏览器打开原始送达链接"));
        connect(opener, &QPushButton::clicked, &m_view, &DeliveryDetailView::openOriginalDeliveryURL);
        row->addWidget(opener);
    } else {
        QWidget *inert = symbolTextRow(metrics, QStringLiteral("link"), AppPalette::textSecondary,
                                       QStringLiteral("查看原始送达链接"), font, AppPalette::textSecondary, 4);
        inert->setObjectName(QStringLiteral("untrustedDeliveryLink"));
        inert->setToolTip(QStringLiteral("链接未通过法院域名安全校验，可展开后复制核对"));
        row->addWidget(inert);
    }
    row->addStretch(1);
    column->addLayout(row);
    if (expanded) {
        auto *text = new WrappingText(metrics, link,
                                      AppFontStyle::scaled(11, AppFontWeight::regular, AppFontDesign::monospaced),
                                      AppPalette::textSecondary);
        text->setObjectName(QStringLiteral("deliveryLinkText"));
        auto *indented = new QHBoxLayout;
        // 21 is the disclosure's width of 14 plus the row spacing of 7, which lines the text up
        // with the opener above. Change the three together.
        indented->setContentsMargins(scale.s(21), 0, 0, 0);
        indented->addWidget(text);
        column->addLayout(indented);
    }
    return block;
}
