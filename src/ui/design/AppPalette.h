#pragma once

#include "ui/design/Appearance.h"

#include <QColor>
#include <QList>

class QPalette;

// The application's colour tokens. Each base token has one light and one dark value; an alias names a
// meaning and equals its base token in both. Screens colour only through these (and white, black and
// transparent), varying them only by opacity, and read them when they paint, so a change of appearance
// recolours everything on the next repaint.
class AppPalette
{
public:
    enum Token {
        // Base tokens.
        sidebar,
        sidebarPanel,
        sidebarSelection,
        canvas,
        surface,
        inputFill,
        border,
        strongBorder,
        textPrimary,
        textSecondary,
        textTertiary,
        accent,
        accentStrong,
        accentSoft,
        info,
        success,
        danger,
        warning,
        // Aliases.
        brand,         // accent
        actionable,    // accent
        brandSoft,     // accentSoft
        informational, // info
        positive,      // success
        negative,      // danger
        caution,       // warning
    };

    // In the current appearance (AppAppearance), optionally at an opacity from 0 to 1.
    static QColor color(Token token, qreal opacity = 1.0);
    static QColor color(Token token, Appearance appearance, qreal opacity = 1.0);
    // The base token an alias equals; a base token is its own base.
    static Token baseToken(Token token);
    static QList<Token> allTokens();
    static bool isAlias(Token token) { return baseToken(token) != token; }
    // ASCII name, for test rows.
    static const char *name(Token token);
    // The palette Qt's own widgets (scroll bars, text fields, menus) draw with in this appearance.
    static QPalette applicationPalette(Appearance appearance);
};
