#pragma once

#include "ui/design/AppPalette.h"

#include <QWidget>

#include <optional>

// A rounded fill (and optional outline) of palette colours behind a block of the detail pane.
class HearingDetailPanel final : public QWidget
{
    Q_OBJECT

public:
    struct Look {
        AppPalette::Token fill = AppPalette::canvas;
        qreal fillOpacity = 1.0;
        qreal cornerRadius = 8;
        std::optional<qreal> outlineOpacity {}; // of the border colour
    };

    explicit HearingDetailPanel(Look look, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
};
