#pragma once

#include "ui/design/AppFontStyle.h"
#include "ui/design/AppPalette.h"

#include <QString>

class AppLabel;
class LayoutMetricsSource;
class QBoxLayout;
class QLayout;
class QPushButton;
class QWidget;

// Small building blocks the detail sections share.

// Deletes every widget and nested layout of `layout`, leaving it empty for a new content.
void clearLayout(QLayout *layout);
// A symbol followed by a text, `spacing`×s apart; the symbol as tall as the font's N×t.
QWidget *symbolTextRow(const LayoutMetricsSource &metrics, const QString &symbol, AppPalette::Token tint,
                       const QString &text, const AppFontStyle &font, AppPalette::Token textColor, int spacing,
                       QWidget *parent = nullptr);
// The platform's bordered button at the small control size, in the given font.
QPushButton *smallBorderedButton(const LayoutMetricsSource &metrics, const QString &text, const AppFontStyle &font,
                                 const QString &symbol = {}, QWidget *parent = nullptr);
// A small indeterminate progress indicator.
QWidget *smallSpinner(const LayoutMetricsSource &metrics, QWidget *parent = nullptr);

