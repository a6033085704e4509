/*
 * Checks the accessible interface Qt hands out for a plain scroll area once
 * AccessibleScrollArea::install has run, and that a list view still gets a different one. The
 * fixture shows a small area over a content widget whose height decides whether the vertical
 * scroll bar appears. The main test takes the interface once while the bar shows, then shrinks the
 * content and asks the same interface again, so its answers must follow the live widget.
 */
#include "ui/design/AccessibleScrollArea.h"

#include <QAccessible>
#include <QApplication>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Scroll areas read as the program installs it; the one here shows its vertical scroll bar while its
// content is tall.
class AccessibleScrollAreaTest : public testing::Test
{
protected:
    void showTallContent()
    {
        AccessibleScrollArea::install();
        area.setWidgetResizable(false);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setWidget(content);
        area.resize(200, 200);
        setTall(true);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    }

    void setTall(bool tall)
    {
        content->resize(150, tall ? 1000 : 50);
        // Delivers whatever the resize posted before the caller looks at the scroll bar.
        QCoreApplication::sendPostedEvents();
    }

    QScrollArea area;
    // Must stay below area, whose address is taken as the parent; the area owns the content from
    // the start.
    QWidget *content = new QWidget(&area);
};

TEST_F(AccessibleScrollAreaTest, AChildNumberCountedBeforeTheScrollBarHidAnswersNoChild)
{
    showTallContent();
    QAccessibleInterface *reading = QAccessible::queryAccessibleInterface(&area);
    ASSERT_NE(dynamic_cast<AccessibleScrollArea *>(reading), nullptr);
    ASSERT_TRUE(area.verticalScrollBar()->isVisible());
    ASSERT_EQ(reading->childCount(), 2);
    const QAccessibleInterface *bar = reading->child(1);
    ASSERT_NE(bar, nullptr);
    // Qt keeps each scroll bar inside a container widget, and that container is the accessible
    // child, not the bar.
    EXPECT_EQ(bar->object(), area.verticalScrollBar()->parentWidget());
    EXPECT_EQ(reading->indexOfChild(bar), 1);
    EXPECT_EQ(reading->child(0)->object(), area.viewport());

    setTall(false);
    ASSERT_FALSE(area.verticalScrollBar()->isVisible());
    EXPECT_EQ(reading->childCount(), 1);
    // 1 was valid until the bar hid, 2 and 100 lie past either count, and -1 lies below the range.
    for (const int stale : {1, 2, 100, -1})
        EXPECT_EQ(reading->child(stale), nullptr) << stale;
    EXPECT_EQ(reading->child(0)->object(), area.viewport());
    EXPECT_EQ(reading->role(), QAccessible::Client);
}

TEST_F(AccessibleScrollAreaTest, ItemViewsKeepQtsOwnReading)
{
    AccessibleScrollArea::install();
    QListView list;
    EXPECT_EQ(dynamic_cast<AccessibleScrollArea *>(QAccessible::queryAccessibleInterface(&list)), nullptr);
}

} // namespace
