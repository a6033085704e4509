/*
 * Exercises the design widgets through what they show and how they react: badges, page title,
 * search field, buttons, card and detail rows. They are built with the fixture's
 * LayoutMetricsSource, so one change of window width reaches them together, while reduced motion
 * comes from the shared AppAppearance. Several inner parts are looked up by object name, so
 * renaming one breaks its test. The fixture puts the shared appearance back after each test.
 */
#include "ui/design/AppAppearance.h"
#include "ui/design/AppButton.h"
#include "ui/design/AppLabel.h"
#include "ui/design/AppPageTitle.h"
#include "ui/design/AppSearchField.h"
#include "ui/design/Badge.h"
#include "ui/design/DetailField.h"
#include "ui/design/DetailSection.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/StatusBadge.h"
#include "ui/design/SurfaceCard.h"

#include "common/TestSupport.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class ComponentWidgetTest : public testing::Test
{
protected:
    // Runs even when an ASSERT ends a test early, so reduced motion cannot carry over into the
    // next test.
    void TearDown() override
    {
        AppAppearance::shared().setReducesMotion(false);
        AppAppearance::shared().setAppearance(Appearance::light);
    }

    // Each test gets a new fixture, so a window width set in one is gone in the next. As a member
    // it also outlives the widgets that are local to a test body.
    LayoutMetricsSource metrics;
};

TEST_F(ComponentWidgetTest, IgnoredBadgeReadsPreliminaryUnlessTitled)
{
    StatusBadge badge(metrics, DeliveryTaskStatus::ignored);
    EXPECT_EQ(badge.text(), QStringLiteral("初步忽略"));
    // A title passed with the status replaces the built-in wording for that same status.
    badge.setStatus(DeliveryTaskStatus::ignored, QStringLiteral("最终忽略"));
    EXPECT_EQ(badge.text(), QStringLiteral("最终忽略"));
}

TEST_F(ComponentWidgetTest, PageTitleShowsACountOfZeroAndCapitalisesTheEyebrow)
{
    // A count of 0 is a real value and is shown; only std::nullopt hides the badge. Capitalising
    // touches just the Latin letters, as the Chinese ones have no case.
    AppPageTitle title(metrics, QStringLiteral("Inbox 收件"), QStringLiteral("送达收件箱"), QStringLiteral("说明"), 0);
    // isVisible is true only when the parents are shown too, so the checks on the badge need the
    // title on screen.
    title.show();
    const auto *count = title.findChild<Badge *>(QStringLiteral("pageTitleCount"));
    ASSERT_NE(count, nullptr);
    EXPECT_TRUE(count->isVisible());
    EXPECT_EQ(count->text(), QStringLiteral("0"));
    EXPECT_EQ(title.findChild<AppLabel *>(QStringLiteral("pageTitleEyebrow"))->text(), QStringLiteral("INBOX 收件"));
    title.setCount(std::nullopt, AppPalette::brand);
    EXPECT_FALSE(count->isVisible());
}

TEST_F(ComponentWidgetTest, SearchFieldClearsABlankAndHidesTheButtonWhenEmpty)
{
    AppSearchField field(metrics, QStringLiteral("搜索"));
    field.show();
    QSignalSpy edits(&field, &AppSearchField::textChanged);
    auto *clear = field.findChild<QToolButton *>(QStringLiteral("clearSearchButton"));
    ASSERT_NE(clear, nullptr);
    EXPECT_FALSE(clear->isVisible());

    // A single space already counts as text: the field does not trim it, and the button appears so
    // that the user can remove it.
    QTest::keyClicks(field.lineEdit(), QStringLiteral(" "));
    EXPECT_TRUE(clear->isVisible());
    EXPECT_EQ(clear->toolTip(), QStringLiteral("清除搜索"));

    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(field.text(), QString());
    EXPECT_FALSE(clear->isVisible());
    // One signal for the typed space and one for clearing; the last carries the empty text.
    EXPECT_EQ(edits.count(), 2);
    EXPECT_EQ(edits.last().constFirst().toString(), QString());
}

TEST_F(ComponentWidgetTest, DisabledPrimaryButtonIsFaintWithoutShadow)
{
    AppButton button(metrics, AppButton::Style::primary, QStringLiteral("处理新收"));
    button.setEnabled(false);
    const AppButtonLook look = button.currentLook();
    EXPECT_EQ(look.opacity, 0.46);
    // The disabled look keeps its shadow and takes the colour's opacity to 0 instead of dropping
    // it, so its presence is asserted before it is dereferenced.
    ASSERT_TRUE(look.shadow);
    EXPECT_EQ(look.shadow->color.opacity, 0.0);
}

TEST_F(ComponentWidgetTest, PressingScalesUnlessMotionIsReduced)
{
    AppButton button(metrics, AppButton::Style::secondary, QStringLiteral("重新扫描"));
    button.show();
    QTest::mousePress(&button, Qt::LeftButton);
    // The scale is animated, so the comparison is repeated while events run until the value
    // arrives or the wait times out.
    QTRY_COMPARE(button.currentScale(), 0.985);
    QTest::mouseRelease(&button, Qt::LeftButton);
    QTRY_COMPARE(button.currentScale(), 1.0);

    AppAppearance::shared().setReducesMotion(true);
    QTest::mousePress(&button, Qt::LeftButton);
    // Read at once and without waiting: with motion reduced, the press must not start even a short
    // animation.
    EXPECT_EQ(button.currentScale(), 1.0);
    EXPECT_EQ(button.currentLook().animationMilliseconds, 0);
    QTest::mouseRelease(&button, Qt::LeftButton);
}

TEST_F(ComponentWidgetTest, CardKeepsItsContentHeightAtTheTopLeft)
{
    QWidget container;
    auto *column = new QVBoxLayout(&container);
    auto *card = new SurfaceCard(metrics, 10);
    auto *content = new QWidget;
    content->setFixedSize(120, 40);
    card->contentLayout()->addWidget(content, 0, Qt::AlignLeft);
    column->addWidget(card);
    // Gives the column somewhere to put the spare height of the 800 pixel container, so the card
    // is measured at the height its content asks for.
    column->addStretch(1);
    container.resize(600, 800);
    container.show();
    QApplication::processEvents();
    // Content of 40 plus a padding of 10 above and below makes 60. The width, by contrast, fills
    // the column between its margins.
    EXPECT_EQ(card->height(), 40 + 2 * 10);
    EXPECT_EQ(card->width(), container.width() - column->contentsMargins().left() - column->contentsMargins().right());
    EXPECT_EQ(content->geometry().topLeft(), QPoint(10, 10));
}

TEST_F(ComponentWidgetTest, DetailFieldValueIsSelectableAndItsLabelIsNot)
{
    DetailField field(metrics, QStringLiteral("案号"), QStringLiteral("（2024）京0105民初101号"));
    EXPECT_TRUE(field.textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    EXPECT_FALSE(field.labelWidget()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
}

TEST_F(ComponentWidgetTest, DetailSizesFollowTheBreakpointTogether)
{
    // Neither widget is shown in this test, so the new sizes must arrive with the change of width
    // and not with a later show.
    DetailSection section(metrics, QStringLiteral("短信解析"), QStringLiteral("text.viewfinder"));
    DetailField field(metrics, QStringLiteral("法院"), QStringLiteral("北京市朝阳区人民法院"));
    field.resize(500, 40);
    metrics.setWindowWidth(1100);
    EXPECT_EQ(section.layout()->contentsMargins().left(), 18);
    EXPECT_EQ(field.labelWidget()->width(), 66);
    metrics.setWindowWidth(2400);
    // The numbers fit the expansive spacing scale of 122 hundredths: 18 becomes 21.96, so 22, and
    // the label's 66 becomes 80.52, so 81.
    EXPECT_EQ(section.layout()->contentsMargins().left(), 22);
    EXPECT_EQ(section.findChild<AppLabel *>(QStringLiteral("detailSectionTitle"))->font().pixelSize(), 20);
    EXPECT_EQ(field.labelWidget()->width(), 81);
}

} // namespace
