#pragma once

#include "ui/design/AppPalette.h"

#include <QColor>

#include <optional>

// A colour as the design names it: a palette token or one of the platform's fixed colours (white,
// black, transparent), at an opacity.
struct AppColorStyle {
    std::optional<AppPalette::Token> token {};
    QColor fixed = Qt::white;
    qreal opacity = 1.0;

    bool operator==(const AppColorStyle &) const = default;

    static AppColorStyle of(AppPalette::Token token, qreal opacity = 1.0) { return {token, Qt::white, opacity}; }
    static AppColorStyle white(qreal opacity = 1.0) { return {std::nullopt, Qt::white, opacity}; }
    QColor resolved() const
    {
        if (token)
            return AppPalette::color(*token, opacity);
        QColor color = fixed;
        color.setAlphaF(color.alphaF() * opacity);
        return color;
    }
};
