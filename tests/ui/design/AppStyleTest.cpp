/*
 * Renders buttons and a combo box through AppStyle and counts pixels to tell which colour their
 * labels were painted in. Each row builds one widget and names the token its text should use. The
 * test gives the widget a bright green ButtonText, grabs it repeatedly and examines the last
 * image: the token's colour must be present and the green absent.
 */
#include "ui/design/AppPalette.h"
#include "ui/design/AppStyle.h"

#include <QComboBox>
#include <QImage>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A colour no token has: a label still painted in the palette's own button text shows in it.
const QColor paletteButtonText(0, 255, 0);

// Each channel may be off by up to 12 of 255. Antialiased edges blend with the background and
// mostly fall outside that, so the count reflects the solid inside of the strokes.
int pixelsNear(const QImage &image, const QColor &color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (qAbs(pixel.red() - color.red()) <= 12 && qAbs(pixel.green() - color.green()) <= 12
                && qAbs(pixel.blue() - color.blue()) <= 12)
                ++count;
        }
    }
    return count;
}

// The row holds a factory rather than a widget because the table is built during static
// initialisation, when there is no QApplication yet and no QWidget may be created.
struct LabelRow {
    const char *name;
    std::function<std::unique_ptr<QWidget>(const QString &text)> make;
    AppPalette::Token textColor;
};

const LabelRow labelRows[] = {
    {.name = "button",
     .make = [](const QString &text) { return std::make_unique<QPushButton>(text); },
     .textColor = AppPalette::textPrimary},
    {.name = "destructiveButton",
     .make =
         [](const QString &text) {
             auto button = std::make_unique<QPushButton>(text);
             // The only difference from the plain button, and enough to change the expected text
             // colour.
             button->setProperty("destructive", true);
             return button;
         },
     .textColor = AppPalette::negative},
    {.name = "comboBox",
     .make =
         [](const QString &text) {
             auto combo = std::make_unique<QComboBox>();
             // The first item added to an empty combo box becomes the current one, so text is what
             // the closed box paints.
             combo->addItems({text, QStringLiteral("另一项")});
             return combo;
         },
     .textColor = AppPalette::textPrimary},
};

class AppStyleLabelTest : public testing::TestWithParam<LabelRow> {};

// Painted over and over, as a window repaints; the text is built at run time, as a task's is, so it is
// heap memory a lost copy would leak.
TEST_P(AppStyleLabelTest, PaintsTheLabelInItsTokenNotThePalettesButtonText)
{
    const LabelRow &row = GetParam();
    // QWidget::setStyle does not take ownership, so the style is declared first and outlives the
    // widget.
    AppStyle style;
    const std::unique_ptr<QWidget> widget = row.make(QString::fromUtf8("一二三"));
    widget->setStyle(&style);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::ButtonText, paletteButtonText);
    widget->setPalette(palette);
    QFont font = widget->font();
    // Large bold strokes have a solid core, which supplies the more than 20 matching pixels
    // required below.
    font.setPixelSize(40);
    font.setBold(true);
    widget->setFont(font);
    // Comes after the font, because the size hint depends on it.
    widget->resize(widget->sizeHint());

    QImage image;
    for (int paint = 0; paint < 20; ++paint)
        image = widget->grab().toImage();

    EXPECT_GT(pixelsNear(image, AppPalette::color(row.textColor)), 20);
    EXPECT_EQ(pixelsNear(image, paletteButtonText), 0);
}

INSTANTIATE_TEST_SUITE_P(Labels, AppStyleLabelTest, testing::ValuesIn(labelRows),
                         [](const testing::TestParamInfo<LabelRow> &info) { return info.param.name; });

} // namespace
