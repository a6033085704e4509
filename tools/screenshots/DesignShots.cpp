/*
 * Lays out the shared design components on one page so that their look can be compared in a single
 * picture. The constructor builds the page from top to bottom as rows of titles, badges, search
 * fields, buttons and cards, with variants of a component placed side by side. Every widget ends
 * up in a layout of the page, which makes the page its owner. The metrics source is passed to
 * nearly all of them, and the store is not used.
 */
#include "ScreenshotRegistry.h"

#include "ui/design/AppButton.h"
#include "ui/design/AppPageTitle.h"
#include "ui/design/AppPalette.h"
#include "ui/design/AppSearchField.h"
#include "ui/design/AppSectionHeading.h"
#include "ui/design/DetailField.h"
#include "ui/design/DetailPane.h"
#include "ui/design/DetailSection.h"
#include "ui/design/StatusBadge.h"
#include "ui/design/SurfaceCard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The page every design component sits on, on the canvas colour.
class ComponentPage final : public QWidget
{
public:
    explicit ComponentPage(LayoutMetricsSource &metrics)
    {
        // A plain widget does not paint its own background, so this has Qt fill it from the
        // palette before the children are drawn.
        setAutoFillBackground(true);
        auto *page = new QVBoxLayout(this);
        page->setContentsMargins(28, 24, 28, 24);
        page->setSpacing(18);
        // The zero is a real value for the argument that the next title leaves empty with nullopt,
        // so the two titles show both cases.
        page->addWidget(new AppPageTitle(metrics, QStringLiteral("Design system"), QStringLiteral("组件一览"),
                                         QStringLiteral("每个共享组件在当前断点与外观下的样子；尺寸随窗口宽度缩放。"),
                                         0, AppPalette::caution));
        // The subtitle is deliberately too long for two lines, to show where the text is cut.
        page->addWidget(new AppPageTitle(metrics, QStringLiteral("送达"), QStringLiteral("送达收件箱"),
                                         QStringLiteral("副标题最多两行。这一行很长，用来检查换行：法院送达短信解析、"
                                                        "案件匹配、下载归档与开庭日历的每一步都在本机完成，"
                                                        "敏感数据不外发。第三行不应出现，因为副标题限定两行显示。"),
                                         std::nullopt));

        auto *badges = new QHBoxLayout;
        // The statuses come from the enumeration and not from a list kept here, so the row follows
        // allCasesOf when a status is added.
        for (const DeliveryTaskStatus status : allCasesOf(DeliveryTaskStatus{}))
            badges->addWidget(new StatusBadge(metrics, status));
        // An explicit label takes the place of the usual one for this status, which shows that the
        // same status can carry different words.
        badges->addWidget(new StatusBadge(metrics, DeliveryTaskStatus::ignored, QStringLiteral("最终忽略")));
        badges->addStretch(1);
        page->addLayout(badges);

        // This field stays empty to show its placeholder, while the one next to it holds text.
        auto *search = new AppSearchField(metrics, QStringLiteral("搜索案号、法院、当事人"));
        auto *filled = new AppSearchField(metrics, QStringLiteral("搜索"));
        filled->setText(QStringLiteral("京0105民初"));
        auto *searches = new QHBoxLayout;
        searches->addWidget(search);
        searches->addWidget(filled);
        page->addLayout(searches);

        auto *buttons = new QHBoxLayout;
        buttons->addWidget(new AppButton(metrics, AppButton::Style::primary, QStringLiteral("处理新收"),
                                         QStringLiteral("play.fill")));
        // Disabled buttons are kept in variables because the state has to be set after
        // construction; the others can be created in place.
        auto *disabledPrimary = new AppButton(metrics, AppButton::Style::primary, QStringLiteral("停用的主按钮"));
        disabledPrimary->setEnabled(false);
        buttons->addWidget(disabledPrimary);
        buttons->addWidget(new AppButton(metrics, AppButton::Style::secondary, QStringLiteral("重新扫描"),
                                         QStringLiteral("arrow.clockwise")));
        auto *pressedSecondary = new AppButton(metrics, AppButton::Style::secondary, QStringLiteral("按下的次按钮"));
        // Gives the pressed look without a mouse and without emitting the pressed or clicked
        // signals.
        pressedSecondary->setDown(true);
        buttons->addWidget(pressedSecondary);
        auto *disabledSecondary = new AppButton(metrics, AppButton::Style::secondary, QStringLiteral("停用的次按钮"));
        disabledSecondary->setEnabled(false);
        buttons->addWidget(disabledSecondary);
        // The stretch takes up the spare width, so the buttons keep their natural size at the
        // left.
        buttons->addStretch(1);
        page->addLayout(buttons);

        auto *cards = new QHBoxLayout;
        cards->setSpacing(16);
        auto *card = new SurfaceCard(metrics, 18);
        card->contentLayout()->addWidget(new AppSectionHeading(metrics, QStringLiteral("处理状态"),
                                                               QStringLiteral("上次处理 09:30")));
        card->contentLayout()->addWidget(new DetailField(metrics, QStringLiteral("案号"),
                                                         QStringLiteral("（2024）京0105民初101号")));
        card->contentLayout()->addWidget(new DetailField(metrics, QStringLiteral("较长的字段标签"),
                                                         QStringLiteral("一个很长的值会在剩余宽度内换行，"
                                                                        "标签在自己的列内换行，两者都不限行数。")));
        // Aligned to the top, the card keeps its natural height. The pane beside it has no
        // alignment and fills the full height of the row; equal stretch factors share out the
        // width.
        cards->addWidget(card, 1, Qt::AlignTop);
        auto *pane = new DetailPane;
        auto *section = new DetailSection(metrics, QStringLiteral("短信解析"), QStringLiteral("text.viewfinder"));
        section->contentLayout()->addWidget(new DetailField(metrics, QStringLiteral("法院"),
                                                            QStringLiteral("北京市朝阳区人民法院")));
        pane->contentLayout()->addWidget(section);
        // This section is given a heading and no content, in contrast to the filled one above it.
        pane->contentLayout()->addWidget(new DetailSection(metrics, QStringLiteral("处理留痕"),
                                                           QStringLiteral("list.bullet.clipboard")));
        cards->addWidget(pane, 1);
        // The only row with a stretch factor, so it receives the height left over by the rows
        // above.
        page->addLayout(cards, 1);
    }
};

const ScreenshotRegistration componentsShot(QStringLiteral("design-components"), ScreenshotFrame::detailArea,
                                            [](DeliveryStore &, LayoutMetricsSource &metrics) -> QWidget * {
                                                return new ComponentPage(metrics);
                                            });

} // namespace
