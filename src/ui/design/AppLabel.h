#pragma once

#include "ui/design/AppFontStyle.h"
#include "ui/design/AppPalette.h"

#include <QLabel>

class LayoutMetricsSource;

// A text in a design font and a palette colour that follows the window's metrics and the appearance.
// Plain text only: texts built from data are shown verbatim, never as markup.
class AppLabel final : public QLabel
{
    Q_OBJECT

public:
    AppLabel(const LayoutMetricsSource &metrics, const QString &text, AppFontStyle font,
             AppPalette::Token color = AppPalette::textPrimary, QWidget *parent = nullptr);

    void setFontSpec(const AppFontStyle &font);
    void setColorToken(AppPalette::Token color, qreal opacity = 1.0);
    // A colour that is not a token (white on the primary button).
    void setPlainColor(const QColor &color);
    // At most this many lines, the last one ending in "…" when the text goes on; 0 for no limit (the
    // default wraps freely when word wrap is on).
    void setMaximumLineCount(int lines);
    int maximumLineCount() const { return m_maximumLineCount; }
    // Where the last allowed line drops what does not fit: at its end, or in its middle (a path keeps
    // its file name).
    void setElideMode(Qt::TextElideMode mode);
    // The user can select and copy the text with the mouse.
    void setSelectable(bool selectable);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyStyle();

    const LayoutMetricsSource &m_metrics;
    AppFontStyle m_font;
    AppPalette::Token m_color;
    qreal m_opacity = 1.0;
    std::optional<QColor> m_plainColor;
    int m_maximumLineCount = 0;
    Qt::TextElideMode m_elideMode = Qt::ElideRight;
};
