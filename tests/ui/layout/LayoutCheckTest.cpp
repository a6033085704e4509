/*
 * Applies layoutFaults() in two ways: to the registered screenshot entries, expecting no fault,
 * and to small hand-built trees, expecting the one fault each was made to have or none. The first
 * suite renders an entry at each window size in both appearances and gathers all faults before
 * judging. The second shows that the check itself notices a fault. Both set the application font
 * first, as the text measurements depend on it.
 */
#include "LayoutCheck.h"

#include "ScreenshotRegistry.h"
#include "ScreenshotRendering.h"

#include "ui/design/AppFonts.h"

#include <QApplication>
#include <QLabel>
#include <QTextEdit>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>

// Test names and failures name an entry by its name alone.
void PrintTo(const ScreenshotEntry &entry, std::ostream *out)
{
    *out << entry.name.toStdString();
}

namespace {

// Every screen, sheet and component of the screenshots, at each breakpoint's window in light and dark,
// laid out as the user sees it: each fault names the entry, the window width and the widget.
class LayoutCheckTest : public testing::TestWithParam<ScreenshotEntry>
{
protected:
    // Runs once before the suite's first test, so text is measured in the application's font and
    // not in the platform's default.
    static void SetUpTestSuite() { QApplication::setFont(AppFonts::applicationFont()); }
};

TEST_P(LayoutCheckTest, EveryTextShowsWholeAndNothingOverlaps)
{
    const ScreenshotEntry &entry = GetParam();
    QStringList faults;
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        for (const ShotWindow &window : shotWindows) {
            // The longest case numbers a court writes, so a number that fits only when short is caught.
            renderShot(
                entry, window, appearance,
                [&](QWidget &widget) {
                    // Only strings leave the callback, so nothing refers to the widget afterwards.
                    // The appearance and the fault go into one arg() call, which keeps a %
                    // sequence inside the fault from being taken for a placeholder.
                    for (const QString &fault : layoutFaults(widget))
                        faults << QStringLiteral("%1 at %2 px %3: %4")
                                      .arg(entry.name)
                                      .arg(window.size.width())
                                      .arg(appearance == Appearance::dark ? QStringLiteral("dark")
                                                                          : QStringLiteral("light"),
                                           fault);
                },
                UiStoreFixture::CaseNumbers::longest);
        }
    }
    // Similar widgets without object names can yield equal lines, and one of each is enough.
    faults.removeDuplicates();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutCheckTest, testing::ValuesIn(ScreenshotRegistry::entries()),
                         [](const testing::TestParamInfo<ScreenshotEntry> &info) {
                             QString name = info.param.name;
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter's name, so a-b becomes a_b.
                             name.replace(QLatin1Char('-'), QLatin1Char('_'));
                             return name.toStdString();
                         });

// The check itself, on small trees with one fault each.
struct FaultRow {
    const char *name;
    // A function and not a widget, because the table is built before main() runs, when there is no
    // QApplication yet and no widget can be made. The caller owns the returned tree.
    std::function<QWidget *()> make;
    const char *expected; // a piece of the one fault reported, or empty for none
};

// The label fills its parent exactly, so only its text can be at fault. The parent has no layout,
// so the geometry set here stays. Deleting the parent deletes the label.
QWidget *labelIn(QSize size, const QString &text, bool wrap)
{
    auto *parent = new QWidget;
    parent->resize(size);
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("probe"));
    label->setWordWrap(wrap);
    label->setGeometry(QRect(QPoint(), size));
    return parent;
}

// The same case number fits a label 400 px wide but not one of 60 px, and the wrapped sentence
// gets 80×20 px, too low for the lines it needs.
const FaultRow faultRows[] = {
    {"wideEnoughLabel", [] { return labelIn({400, 40}, QStringLiteral("（2024）京0105民初12345号"), false); }, ""},
    {"narrowLabel", [] { return labelIn({60, 40}, QStringLiteral("（2024）京0105民初12345号"), false); },
     "one-line text cut"},
    {"shortWrappedLabel",
     [] { return labelIn({80, 20}, QStringLiteral("成功写入案件目录的送达文书会保留在这里供查阅。"), true); },
     "wrapped text cut"},
    {"childOutside",
     [] {
         QWidget *parent = labelIn({100, 40}, QStringLiteral("案号"), false);
         // From x 50 with a width of 100 the label ends at 150, past the parent's 100, while its
         // short text still fits.
         parent->findChild<QLabel *>()->setGeometry(50, 0, 100, 40);
         return parent;
     },
     "reaches outside its parent"},
    {"shortTextView",
     [] {
         auto *parent = new QWidget;
         parent->resize(120, 40);
         auto *text = new QTextEdit(parent);
         text->setObjectName(QStringLiteral("probe"));
         // Under another policy the check would pass the view over as scrollable.
         text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
         text->setPlainText(QStringLiteral("/home/user/案件/民事/（2024）京0105民初12345号 张三诉北京某某科技有限公司"));
         // 30 px lies within the parent's 40, so only the text is at fault.
         text->setGeometry(0, 0, 120, 30);
         return parent;
     },
     "text cut"},
    {"overlappingSiblings",
     [] {
         auto *parent = new QWidget;
         auto *row = new QHBoxLayout(parent);
         auto *first = new QLabel(QStringLiteral("甲"));
         auto *second = new QLabel(QStringLiteral("乙"));
         first->setObjectName(QStringLiteral("first"));
         row->addWidget(first);
         row->addWidget(second);
         parent->resize(200, 40);
         // Lays the row out now, as the tree is never shown. It has to come before the move below,
         // which a later layout pass would undo.
         row->activate();
         // Four pixels to the right of first, so the two overlap. Both still belong to the layout,
         // which the overlap check requires.
         second->setGeometry(first->geometry().translated(4, 0));
         return parent;
     },
     "overlaps first"},
};

class LayoutCheckFaultTest : public testing::TestWithParam<FaultRow> {};

TEST_P(LayoutCheckFaultTest, ReportsTheFault)
{
    QApplication::setFont(AppFonts::applicationFont());
    std::unique_ptr<QWidget> root(GetParam().make());
    const QStringList faults = layoutFaults(*root);
    const QString expected = QString::fromUtf8(GetParam().expected);
    if (expected.isEmpty()) {
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    } else {
        // Exactly one, so a check that reports extra faults fails too. The text is then matched by
        // a piece, leaving out pixel counts that vary with the font.
        ASSERT_EQ(faults.size(), 1) << faults.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(faults.first().contains(expected)) << faults.first().toStdString();
    }
}

// Row names are used as they stand, so a new one may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Trees, LayoutCheckFaultTest, testing::ValuesIn(faultRows),
                         [](const testing::TestParamInfo<FaultRow> &info) { return info.param.name; });

} // namespace
