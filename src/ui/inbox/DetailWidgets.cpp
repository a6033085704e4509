/*
 * Builds the small rows, buttons and progress bars that detail sections place in their layouts,
 * and empties a layout before it is refilled. The three builders share one pattern: they create
 * the widget, then give followStyle a callback that sets its sizes from the metrics. That callback
 * keeps a reference to the LayoutMetricsSource, so the source must outlive the widget.
 */
#include "ui/inbox/DetailWidgets.h"

#include "ui/design/AppFonts.h"
#include "ui/design/AppLabel.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/SymbolIcon.h"
#include "ui/design/SymbolIcons.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>

void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            delete widget;
        else if (QLayout *nested = item->layout())
            clearLayout(nested);
        // For a nested layout the item is the layout object itself, so this also frees the layout
        // that the recursion has just emptied. Deletion is immediate: pointers to the old widgets
        // are dead afterwards.
        delete item;
    }
}

QWidget *symbolTextRow(const LayoutMetricsSource &metrics, const QString &symbol, AppPalette::Token tint,
                       const QString &text, const AppFontStyle &font, AppPalette::Token textColor, int spacing,
                       QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *icon = new SymbolIcon(symbol, tint);
    auto *label = new AppLabel(metrics, text, font, textColor);
    label->setWordWrap(true);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(label, 1);
    followStyle(row, metrics, [&metrics, layout, icon, font, spacing] {
        layout->setSpacing(metrics.metrics().s(spacing));
        // Two more than the scaled font size: where t(11) gives 11, the icon is 13.
        icon->setPixelSize(metrics.metrics().t(font.designSize) + 2);
    });
    return row;
}

QPushButton *smallBorderedButton(const LayoutMetricsSource &metrics, const QString &text, const AppFontStyle &font,
                                 const QString &symbol, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followStyle(button, metrics, [&metrics, button, font, symbol] {
        button->setFont(AppFonts::font(font, metrics.metrics()));
        if (!symbol.isEmpty()) {
            // The icon is drawn again at the new size inside the callback, using the button's own
            // pixel ratio; without a symbol the button stays text only.
            const int size = metrics.metrics().t(font.designSize) + 2;
            button->setIcon(QIcon(SymbolIcons::pixmap(symbol, AppPalette::textPrimary, size, button->devicePixelRatioF())));
            button->setIconSize(QSize(size, size));
        }
    });
    return button;
}

QWidget *smallSpinner(const LayoutMetricsSource &metrics, QWidget *parent)
{
    auto *spinner = new QProgressBar(parent);
    spinner->setObjectName(QStringLiteral("spinner"));
    // An equal minimum and maximum of 0 puts QProgressBar into its busy display, with no
    // percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    followStyle(spinner, metrics, [&metrics, spinner] {
        spinner->setFixedSize(metrics.metrics().s(36), metrics.metrics().s(6));
    });
    return spinner;
}
