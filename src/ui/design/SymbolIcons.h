#pragma once

#include "ui/design/AppPalette.h"

#include <QPixmap>
#include <QString>
#include <QStringList>

#include <optional>

// The symbol table: each symbol name the screens use (the SF Symbol names of the design) maps to one
// vendored Tabler SVG in the resources, drawn in one colour chosen at paint time.
//
// A symbol name the table lacks draws nothing; the design tests fail for any name a screen uses that has
// no file. To add one: put the SVG under resources/icons/ and a row in SymbolIcons.cpp.
class SymbolIcons
{
public:
    // ":/icons/<file>.svg", or nothing when the name is not in the table.
    static std::optional<QString> resourcePath(const QString &symbolName);
    static QStringList symbolNames();
    // The symbol at `pixelSize` logical pixels (square), tinted; empty for an unknown name.
    static QPixmap pixmap(const QString &symbolName, const QColor &color, int pixelSize,
                          qreal devicePixelRatio = 1.0);
    static QPixmap pixmap(const QString &symbolName, AppPalette::Token tint, int pixelSize,
                          qreal devicePixelRatio = 1.0);
};
