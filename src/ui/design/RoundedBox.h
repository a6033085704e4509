#pragma once

#include "ui/design/AppPalette.h"

#include <QWidget>

#include <optional>

// A container drawn as a rounded rectangle filled with a palette token (at an opacity) and, when given,
// outlined with another; its children lie on top. Repaints when the appearance changes.
class RoundedBox final : public QWidget
{
    Q_OBJECT

public:
    struct Look {
        AppPalette::Token fill = AppPalette::surface;
        qreal fillOpacity = 1.0;
        std::optional<AppPalette::Token> outline {};
        qreal outlineOpacity = 1.0;
        qreal radius = 8;
    };

    explicit RoundedBox(Look look, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
};
